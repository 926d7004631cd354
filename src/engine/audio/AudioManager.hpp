#pragma once
// Plays sound groups by name and one looping playlist at a time, from a bank it is given. With a device, an
// SDL callback mixes on the audio thread; silent (headless, --mute, or no device) nothing is opened, but every
// play is still reported to listeners (the trace) and the latest kPlayedKept are recorded, so tests can see
// them without a long run's record growing for ever.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/Mixer.hpp"
#include "engine/audio/Synth.hpp"
#include "engine/core/Engine.hpp"

namespace eng {

struct PlayedSound {
  std::string name;
  float volume = 1.0f;      // as asked; the mixer clamps it to 0..1
  float gain = 1.0f;        // the level it is mixed at: the clamped volume times the effects volume, or the
                            // music volume for a playlist (mute aside); the same with or without a device
  std::uint64_t frame = 0;  // engine frame count at the call, 0 without an engine
  bool playlist = false;
};

// The latest plays, oldest first, in a ring of fixed room: once full, a new play takes the oldest one's
// place (and its name's room), so recording costs no heap call.
class PlayedSounds {
 public:
  // Each slot's name has room for the bank's names from the start (a longer one grows its slot once).
  explicit PlayedSounds(std::size_t room) : ring_(room) {
    for (PlayedSound& slot : ring_) slot.name.reserve(kNameRoom);
  }
  static constexpr std::size_t kNameRoom = 48;

  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  const PlayedSound& operator[](std::size_t i) const { return ring_[(first_ + i) % ring_.size()]; }
  const PlayedSound& front() const { return (*this)[0]; }
  const PlayedSound& back() const { return (*this)[count_ - 1]; }
  void clear() { first_ = count_ = 0; }
  void Add(std::string_view name, float volume, float gain, std::uint64_t frame, bool playlist);

  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = PlayedSound;
    using difference_type = std::ptrdiff_t;
    using pointer = const PlayedSound*;
    using reference = const PlayedSound&;
    const_iterator() = default;
    const_iterator(const PlayedSounds* of, std::size_t at) : of_(of), at_(at) {}
    reference operator*() const { return (*of_)[at_]; }
    pointer operator->() const { return &(*of_)[at_]; }
    const_iterator& operator++() {
      ++at_;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator was = *this;
      ++at_;
      return was;
    }
    bool operator==(const const_iterator& o) const { return at_ == o.at_; }

   private:
    const PlayedSounds* of_ = nullptr;
    std::size_t at_ = 0;
  };
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, count_}; }

 private:
  std::vector<PlayedSound> ring_;
  std::size_t first_ = 0;
  std::size_t count_ = 0;
};

class AudioManager : public System {
 public:
  using PlayListener = std::function<void(std::string_view name, float volume)>;

  // Silent, the bank needs only its names: plays are checked against them and recorded, never mixed.
  AudioManager(bool silent, SoundBank bank);
  ~AudioManager() override;
  AudioManager(const AudioManager&) = delete;
  AudioManager& operator=(const AudioManager&) = delete;

  static AudioManager& Get();

  // Unknown names are warned about once each and neither play nor get recorded; an empty name is ignored.
  void Play(std::string_view group, float volume = 1.0f);
  // Starting the playlist that is already on leaves it running (still recorded).
  void PlayPlaylist(std::string_view name);
  void StopPlaylist();
  std::string currentPlaylist() const { return current_; }
  // The player's mute choice. Output is silent while it or the window's quiet (a minimised window) is on.
  void SetMuted(bool muted);
  bool muted() const { return muted_; }
  void SetQuiet(bool quiet);
  // 0 to 1 (NaN reads as 0), over every sound and over the music: they act at once on what is playing.
  void SetEffectsVolume(float volume);
  void SetMusicVolume(float volume);
  float effectsVolume() const { return effectsVolume_; }
  float musicVolume() const { return musicVolume_; }

  bool HasGroup(std::string_view group) const { return bank_.groups.find(group) != bank_.groups.end(); }
  bool HasPlaylist(std::string_view name) const { return bank_.playlists.find(name) != bank_.playlists.end(); }

  // Hears every recorded play, sounds and playlists alike (playlists with volume 1). A listener may remove
  // itself or another one while it hears a play.
  int AddPlayListener(PlayListener listener);
  void RemovePlayListener(int id);
  // The latest plays, oldest first; older ones make room.
  static constexpr std::size_t kPlayedKept = 256;
  const PlayedSounds& played() const { return played_; }
  void ClearPlayed() { played_.clear(); }

  // True when no device is open: asked for, or the device could not be opened.
  bool silent() const { return device_ == 0; }
  const SoundBank& bank() const { return bank_; }

  // Mixes interleaved stereo frames exactly as the device callback does; silence when silent. While a
  // device is open, pause it first or its thread consumes the same voices.
  void Mix(std::span<float> out);
  void SetDevicePaused(bool paused);

 private:
  static void Callback(void* self, std::uint8_t* stream, int len);
  void OpenDevice();
  void Record(std::string_view name, float volume, float gain, bool playlist);
  bool KnownOrWarn(bool found, std::string_view kind, std::string_view name);

  SoundBank bank_;
  Mixer mixer_;  // touched by the device thread; only under the device lock
  std::uint32_t device_ = 0;
  std::string current_;
  bool muted_ = false;
  bool quiet_ = false;
  float effectsVolume_ = 1.0f;
  float musicVolume_ = Mixer::kDefaultMusicVolume;
  PlayedSounds played_{kPlayedKept};
  std::map<int, PlayListener> listeners_;
  int nextListener_ = 1;
  int notifying_ = 0;         // depth of listener calls under way
  std::vector<int> leaving_;  // listeners removed during those calls, erased once they are over
  std::set<std::string, std::less<>> warned_;
};

void InstallAudio(Engine& engine, bool silent, SoundBank bank);

}  // namespace eng
