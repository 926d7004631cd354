#pragma once
// A small deterministic synthesizer. Every sound of the game is made here at start-up from oscillators,
// envelopes, sweeps and filters, so the same build always produces the same samples.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <string_view>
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

// The game's sound groups and playlists.
std::span<const std::string_view> SoundGroupNames();
std::span<const std::string_view> PlaylistNames();
// Empty buffer for a name that is not ours.
SoundBuffer SynthesizeSound(std::string_view group);
// A loop: its last sample runs straight into its first.
SoundBuffer SynthesizePlaylist(std::string_view playlist);

struct SoundBank {
  std::map<std::string, SoundBuffer, std::less<>> groups;
  std::map<std::string, SoundBuffer, std::less<>> playlists;
};
// Every group and playlist; with withSamples false only the names (buffers left empty), for silent runs.
SoundBank GameSoundBank(bool withSamples = true);

}  // namespace eng
