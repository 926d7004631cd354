#pragma once
// The mixer behind the audio device: a fixed set of sound voices plus one looping music track with a fade.
// No locking and no SDL here; the audio manager guards it against the device thread.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/audio/Synth.hpp"

namespace eng {

class Mixer {
 public:
  static constexpr int kVoices = 16;
  static constexpr float kDefaultMusicVolume = 0.5f;  // music sits under the sounds
  static constexpr float kFadeSeconds = 0.25f;        // playlist switch and stop

  // Starts a sound; when every voice is busy the oldest one is cut for it. The buffer must outlive its voice.
  void Play(const SoundBuffer* buffer, float volume);
  // Fades the current music out and `buffer` in from its start; nullptr just fades out.
  void PlayMusic(const SoundBuffer* buffer);
  void SetMuted(bool muted) { muted_ = muted; }
  bool muted() const { return muted_; }
  // Gains over every sound voice and over the music, 0 to 1 (NaN is 0). They act on what is playing from the
  // next mixed frame on.
  void SetEffectsVolume(float volume) { effectsVolume_ = Unit(volume); }
  void SetMusicVolume(float volume) { musicVolume_ = Unit(volume); }
  float effectsVolume() const { return effectsVolume_; }
  float musicVolume() const { return musicVolume_; }
  // `v` held to 0..1, NaN and negatives to 0: the one reading of a volume for the voices and the gains.
  static float Unit(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }

  // Writes `out.size() / 2` stereo frames (interleaved L, R), overwriting `out`. Muted output is silence,
  // but voices and music keep their place.
  void Mix(std::span<float> out);

  int activeVoices() const;
  // Drops every voice and the music at once.
  void Clear();

 private:
  struct Voice {
    const SoundBuffer* buffer = nullptr;
    std::size_t pos = 0;
    float volume = 0.0f;
    std::uint64_t order = 0;
  };
  struct Track {
    const SoundBuffer* buffer = nullptr;
    std::size_t pos = 0;
    float gain = 0.0f;
  };
  static void Read(const SoundBuffer& b, std::size_t frame, float& l, float& r);

  std::array<Voice, kVoices> voices_{};
  Track music_;   // fading in, or playing
  Track fading_;  // the previous music, fading out
  std::uint64_t nextOrder_ = 1;
  bool muted_ = false;
  float effectsVolume_ = 1.0f;
  float musicVolume_ = kDefaultMusicVolume;
};

}  // namespace eng
