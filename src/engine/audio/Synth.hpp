#pragma once
// A small deterministic synthesizer: oscillators, envelopes, sweeps and filters. Sounds are designed on top
// of it and made at start-up, so the same build always produces the same samples.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace eng {

inline constexpr int kAudioRate = 48000;

// Float samples at kAudioRate, interleaved when stereo.
struct SoundBuffer {
  int channels = 1;
  std::vector<float> samples;

  std::size_t frames() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
  float seconds() const { return static_cast<float>(frames()) / kAudioRate; }
  float peak() const;
  static SoundBuffer Silence(int channels, std::size_t frames);
};

// 16-bit PCM WAV, for listening to what the synthesizer made.
bool WriteWav(const std::filesystem::path& path, const SoundBuffer& buffer);

namespace synth {

enum class Wave { Sine, Square, Triangle, Saw, Noise };

// The noise source, also for designs that scatter their own details the same way on every run.
struct Xorshift {
  std::uint32_t s;
  explicit Xorshift(std::uint32_t seed) : s(seed ? seed : 0x9E3779B9u) {}
  float Next() {  // -1 .. 1
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return static_cast<float>(s) / 2147483648.0f - 1.0f;
  }
};

// Attack and release are linear-ish ramps; decay approaches the sustain level exponentially.
struct Envelope {
  float attack = 0.005f;
  float decay = 0.1f;
  float sustain = 0.7f;
  float release = 0.08f;
};
// Level at `t` seconds into a note held for `hold` seconds; exactly 0 once the release is over.
float EnvelopeLevel(const Envelope& env, float t, float hold);

enum class FilterType { None, LowPass, HighPass, BandPass };
struct Filter {
  FilterType type = FilterType::None;
  float cutoff = 1000.0f;  // Hz
  float cutoffEnd = 0.0f;  // Hz at the end of the note; 0 keeps the cutoff
  float q = 0.707f;
};

struct Note {
  Wave wave = Wave::Sine;
  float start = 0.0f;    // seconds into the buffer
  float hold = 0.1f;     // seconds before the release starts
  float freq = 440.0f;   // Hz; for noise, a sample-and-hold rate (0: white noise)
  float freqEnd = 0.0f;  // Hz reached after `sweep` seconds (exponential glide); 0: no glide
  float sweep = 0.0f;    // seconds; 0 means over the hold
  float gain = 0.5f;
  float pan = 0.0f;   // -1 left .. 1 right, stereo buffers only
  float duty = 0.5f;  // square waves
  float vibratoHz = 0.0f;
  float vibratoSemitones = 0.0f;
  std::uint32_t seed = 1;  // noise
  Envelope env;
  Filter filter;

  float end() const { return start + hold + env.release; }
};

// Adds the note into `out`. Without wrap the buffer grows to fit; with wrap, samples past the end land at
// the start, which makes loops seamless.
void AddNote(SoundBuffer& out, const Note& note, bool wrap = false);

float MidiToHz(float midi);
void Pad(SoundBuffer& buffer, float seconds);
void Scale(SoundBuffer& buffer, float gain);
void Normalize(SoundBuffer& buffer, float peak);
// tanh saturation, keeps the peak level of a full-scale input.
void Saturate(SoundBuffer& buffer, float drive);
// Feedback echo in place; stereo buffers bounce between the sides when pingPong is set.
void Echo(SoundBuffer& buffer, float delaySeconds, float feedback, float wet, bool pingPong = false);

}  // namespace synth

// What an audio manager plays from, by name. Buffers may be left empty when only the names are needed.
struct SoundBank {
  std::map<std::string, SoundBuffer, std::less<>> groups;
  std::map<std::string, SoundBuffer, std::less<>> playlists;
};

}  // namespace eng
