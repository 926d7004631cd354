/*
 * Renders notes into float sample buffers, processes those buffers in place and can write them out
 * as WAV. AddNote does the main work: for each frame it takes a raw wave value from a phase in 0
 * to 1, filters it, applies the envelope and adds the result to what the buffer already holds, so
 * notes layer in any order. Pad, Scale, Normalize, Saturate and Echo then work on the finished
 * sum. The noise comes from a generator seeded by the note, which makes a render repeatable.
 */
#include "engine/audio/Synth.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>

namespace eng {

float SoundBuffer::peak() const {
  float p = 0.0f;
  for (float s : samples) p = std::max(p, std::fabs(s));
  return p;
}

SoundBuffer SoundBuffer::Silence(int channels, std::size_t frames) {
  SoundBuffer b;
  b.channels = channels;
  b.samples.assign(frames * static_cast<std::size_t>(channels), 0.0f);
  return b;
}

namespace {
// Writes the low `bytes` bytes of `v`, lowest first, whatever the byte order of the machine:
// 0x1234 in two bytes goes out as 34 12.
void PutLE(std::ofstream& f, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) f.put(static_cast<char>((v >> (8 * i)) & 0xFF));
}
}  // namespace

bool WriteWav(const std::filesystem::path& path, const SoundBuffer& buffer) {
  if (buffer.channels < 1) return false;
  std::ofstream f(path, std::ios::binary);
  if (!f) return false;
  const auto channels = static_cast<std::uint32_t>(buffer.channels);
  const auto dataBytes = static_cast<std::uint32_t>(buffer.samples.size() * 2);
  f.write("RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
  // for the data header make the 36.
  PutLE(f, 36 + dataBytes, 4);
  f.write("WAVEfmt ", 8);
  PutLE(f, 16, 4);
  PutLE(f, 1, 2);  // PCM
  PutLE(f, channels, 2);
  PutLE(f, kAudioRate, 4);
  PutLE(f, kAudioRate * channels * 2, 4);
  PutLE(f, channels * 2, 2);
  PutLE(f, 16, 2);
  f.write("data", 4);
  PutLE(f, dataBytes, 4);
  for (float s : buffer.samples) {
    // Clamping first keeps the product inside 16 bits. Full scale is symmetric, from -32767 to
    // 32767.
    const auto v = static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
    PutLE(f, static_cast<std::uint16_t>(v), 2);
  }
  return static_cast<bool>(f);
}

namespace synth {

namespace {
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

// Level while the note is held: linear attack, then an exponential fall toward the sustain level.
float HeldLevel(const Envelope& e, float t) {
  // With a zero attack this test fails for t = 0 as well, so the division never sees a zero.
  if (t < e.attack) return t / e.attack;
  const float u = t - e.attack;
  if (e.decay <= 0.0f) return e.sustain;
  // After `decay` seconds exp(-5) leaves about 0.7% of the way to go: with a sustain of 0.7 the
  // level is then about 0.702.
  return e.sustain + (1.0f - e.sustain) * std::exp(-5.0f * u / e.decay);
}

float Wrap01(float x) { return x >= 1.0f ? x - 1.0f : x; }  // for x in [0, 2)

// Smooths the corners of a stepped wave so that high notes do not alias into hiss.
float PolyBlep(float t, float dt) {
  // The correction is nonzero only within one step `dt` of the jump. A saw reads about 1 just
  // before its wrap and -1 just after; taking off +1 and -1 there brings both sides to 0. With dt
  // = 0 neither branch is entered, so nothing divides by zero.
  if (t < dt) {
    const float x = t / dt;
    return x + x - x * x - 1.0f;
  }
  if (t > 1.0f - dt) {
    const float x = (t - 1.0f) / dt;
    return x * x + x + x + 1.0f;
  }
  return 0.0f;
}

// Topology-preserving state-variable filter: stays stable while its cutoff moves.
struct Svf {
  float a1 = 0, a2 = 0, a3 = 0, k = 1.4f, ic1 = 0, ic2 = 0;
  // Only the coefficients change here. The state in ic1 and ic2 stays, so AddNote can retune the
  // filter in the middle of a note without a jump. The upper clamp, 21600 Hz, keeps the tangent
  // below its pole at half the sample rate.
  void Set(float cutoff, float q) {
    const float fc = std::clamp(cutoff, 10.0f, 0.45f * kAudioRate);
    const float g = std::tan(std::numbers::pi_v<float> * fc / kAudioRate);
    k = 1.0f / std::max(q, 0.1f);
    a1 = 1.0f / (1.0f + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;
  }
  float Run(float v0, FilterType type) {
    const float v3 = v0 - ic2;
    const float v1 = a1 * ic1 + a2 * v3;
    const float v2 = ic2 + a2 * ic1 + a3 * v3;
    // The state moves on by one sample per call, and only after v1 and v2 have been worked out
    // from the old values.
    ic1 = 2.0f * v1 - ic1;
    ic2 = 2.0f * v2 - ic2;
    switch (type) {
      case FilterType::LowPass:
        return v2;
      case FilterType::BandPass:
        return v1;
      case FilterType::HighPass:
        return v0 - k * v1 - v2;
      case FilterType::None:
        break;
    }
    return v0;
  }
};
}  // namespace

float EnvelopeLevel(const Envelope& env, float t, float hold) {
  if (t < 0.0f) return 0.0f;
  // The release starts from the level reached at `hold`, not from the sustain level: a 0.1 s
  // attack let go after 0.05 s falls from 0.5.
  if (t < hold) return HeldLevel(env, t);
  if (env.release <= 0.0f) return 0.0f;
  const float x = (t - hold) / env.release;
  if (x >= 1.0f) return 0.0f;
  // The exponential shape with a linear fade on top reaches exactly zero: no click at the end.
  return HeldLevel(env, hold) * std::exp(-4.0f * x) * (1.0f - x);
}

// Note 69 is 440 Hz and 12 semitones double it, so 81 gives 880 Hz. Fractions of a semitone work
// too.
float MidiToHz(float midi) { return 440.0f * std::exp2((midi - 69.0f) / 12.0f); }

void AddNote(SoundBuffer& out, const Note& n, bool wrap) {
  const int ch = out.channels;
  if (ch < 1 || n.hold < 0.0f) return;
  const auto startFrame = static_cast<std::size_t>(std::lround(std::max(0.0f, n.start) * kAudioRate));
  const auto length = static_cast<std::size_t>(std::ceil((n.hold + n.env.release) * kAudioRate));
  if (wrap) {
    // An empty buffer cannot be wrapped into: the modulo below would divide by zero.
    if (out.frames() == 0) return;
  } else if (out.frames() < startFrame + length) {
    out.samples.resize((startFrame + length) * static_cast<std::size_t>(ch), 0.0f);
  }
  const std::size_t total = out.frames();

  float gainL = n.gain, gainR = n.gain;
  if (ch == 2) {
    // Equal-power pan: -1 to 1 becomes an angle of 0 to a quarter turn. The factor of root 2 makes
    // the centre exactly n.gain on both sides, while a hard left gives 1.414 times the gain on the
    // left and 0 on the right.
    const float angle = (std::clamp(n.pan, -1.0f, 1.0f) + 1.0f) * std::numbers::pi_v<float> / 4.0f;
    gainL = n.gain * std::cos(angle) * std::numbers::sqrt2_v<float>;
    gainR = n.gain * std::sin(angle) * std::numbers::sqrt2_v<float>;
  }

  const bool glide = n.freqEnd > 0.0f && n.freq > 0.0f;
  // Working in logarithms makes the glide even in pitch: from 440 to 880 Hz, half the sweep time
  // gives about 622 Hz, one half octave up.
  const float glideLog = glide ? std::log(n.freqEnd / n.freq) : 0.0f;
  // The floor keeps t / sweepTime defined for a note with no hold.
  const float sweepTime = n.sweep > 0.0f ? n.sweep : std::max(n.hold, 1e-4f);
  const bool vibrato = n.vibratoHz > 0.0f && n.vibratoSemitones != 0.0f;
  const float duration = n.hold + n.env.release;

  Svf svf;
  const bool filtered = n.filter.type != FilterType::None;
  const bool filterSweep = filtered && n.filter.cutoffEnd > 0.0f;
  const float filterLog = filterSweep ? std::log(n.filter.cutoffEnd / n.filter.cutoff) : 0.0f;
  if (filtered) svf.Set(n.filter.cutoff, n.filter.q);

  Xorshift rng(n.seed);
  float held = rng.Next();
  float phase = 0.0f;
  // Pitch and envelope move slowly next to the waveform: work them out once a block of 16 frames and
  // interpolate the envelope in between. Generation is a good deal faster for a difference nobody hears.
  constexpr std::size_t kBlock = 16;
  float dt = 0.0f, env = 0.0f, envStep = 0.0f;
  for (std::size_t i = 0; i < length; ++i) {
    const float t = static_cast<float>(i) / kAudioRate;
    if (i % kBlock == 0) {
      float f = n.freq;
      if (glide) f *= std::exp(glideLog * std::min(t / sweepTime, 1.0f));
      if (vibrato) f *= std::exp2(n.vibratoSemitones / 12.0f * std::sin(kTwoPi * n.vibratoHz * t));
      // Half a cycle per sample is the highest pitch the rate can carry. The cap also keeps phase
      // + dt below 2, so a single subtraction is enough to wrap it.
      dt = std::min(f / kAudioRate, 0.5f);
      env = EnvelopeLevel(n.env, t, n.hold);
      // The slope aims at the true level 16 frames ahead. As env is computed afresh in each block,
      // rounding errors do not build up over a long note.
      envStep = (EnvelopeLevel(n.env, static_cast<float>(i + kBlock) / kAudioRate, n.hold) - env) / kBlock;
      // Unlike the pitch glide, the cutoff sweep runs over the hold and the release together.
      if (filterSweep) svf.Set(n.filter.cutoff * std::exp(filterLog * std::min(t / duration, 1.0f)), n.filter.q);
    }

    float v = 0.0f;
    switch (n.wave) {
      case Wave::Sine:
        v = std::sin(kTwoPi * phase);
        break;
      // Shifting the phase by 1 - duty puts the falling edge at zero, where PolyBlep expects its
      // jump; the minus sign is there because this edge goes down.
      case Wave::Square:
        // A narrow pulse has a DC offset of 2 * duty - 1; taking it out keeps it from thumping with the envelope.
        v = (phase < n.duty ? 1.0f : -1.0f) + PolyBlep(phase, dt) - PolyBlep(Wrap01(phase + 1.0f - n.duty), dt) -
            (2.0f * n.duty - 1.0f);
        break;
      case Wave::Triangle:
        // The quarter-cycle shift starts the wave at 0 and rising, like the sine: phase 0 gives 0,
        // 0.25 gives 1 and 0.75 gives -1.
        v = 1.0f - 4.0f * std::fabs(Wrap01(phase + 0.25f) - 0.5f);
        break;
      case Wave::Saw:
        v = 2.0f * phase - 1.0f - PolyBlep(phase, dt);
        break;
      case Wave::Noise:
        // At zero frequency the phase never wraps, so white noise draws here on each sample.
        // Otherwise the wrap below draws: at 8000 Hz a value lasts about 6 frames.
        if (n.freq <= 0.0f) held = rng.Next();
        v = held;
        break;
    }
    phase += dt;
    if (phase >= 1.0f) {
      phase -= 1.0f;
      if (n.wave == Wave::Noise) held = rng.Next();
    }

    if (filtered) v = svf.Run(v, n.filter.type);
    v *= env;
    env += envStep;

    std::size_t frame = startFrame + i;
    if (wrap) frame = frame < total ? frame : frame % total;
    float* dst = &out.samples[frame * static_cast<std::size_t>(ch)];
    if (ch == 2) {
      dst[0] += v * gainL;
      dst[1] += v * gainR;
    } else {
      for (int c = 0; c < ch; ++c) dst[c] += v * gainL;
    }
  }
}

void Pad(SoundBuffer& buffer, float seconds) {
  const auto extra = static_cast<std::size_t>(std::lround(std::max(0.0f, seconds) * kAudioRate));
  buffer.samples.resize(buffer.samples.size() + extra * static_cast<std::size_t>(buffer.channels), 0.0f);
}

void Scale(SoundBuffer& buffer, float gain) {
  for (float& s : buffer.samples) s *= gain;
}

void Normalize(SoundBuffer& buffer, float peak) {
  const float p = buffer.peak();
  // Silence has no peak to divide by and is left as it is.
  if (p > 0.0f) Scale(buffer, peak / p);
}

void Saturate(SoundBuffer& buffer, float drive) {
  if (drive <= 0.0f) return;
  // Dividing by tanh(drive) maps 1 back to 1 while quieter samples come up: with a drive of 2, 0.5
  // becomes about 0.79.
  const float norm = 1.0f / std::tanh(drive);
  for (float& s : buffer.samples) s = std::tanh(s * drive) * norm;
}

void Echo(SoundBuffer& buffer, float delaySeconds, float feedback, float wet, bool pingPong) {
  const auto d = static_cast<std::size_t>(std::lround(delaySeconds * kAudioRate));
  const std::size_t frames = buffer.frames();
  const auto ch = static_cast<std::size_t>(buffer.channels);
  // A delay as long as the buffer would put its first echo past the end. The buffer does not grow,
  // so Pad it first if the tail should be heard.
  if (d == 0 || d >= frames) return;
  const std::vector<float> dry = buffer.samples;
  std::vector<float> line(dry.size(), 0.0f);  // the echoes alone, interleaved like the buffer
  // Each step reads `line` d frames back, which is already final, so repeats feed on repeats. With
  // wet and feedback at 0.5, a single click of 1 returns as 0.5, 0.25, 0.125.
  for (std::size_t i = d; i < frames; ++i) {
    const std::size_t p = (i - d) * ch;
    if (pingPong && ch == 2) {
      // The input enters on the left only and the feedback crosses over, so echoes land left,
      // right, left.
      const float in = 0.5f * (dry[p] + dry[p + 1]);
      line[i * 2] = in + feedback * line[p + 1];
      line[i * 2 + 1] = feedback * line[p];
    } else {
      for (std::size_t c = 0; c < ch; ++c) line[i * ch + c] = dry[p + c] + feedback * line[p + c];
    }
  }
  for (std::size_t k = 0; k < dry.size(); ++k) buffer.samples[k] = dry[k] + wet * line[k];
}

}  // namespace synth

}  // namespace eng
