/*
 * Checks each requested name against the bank, records the play and tells the listeners, then
 * passes it to the mixer. With a device open, SDL pulls samples from that same mixer on its own
 * thread, so the game's side takes the device lock around each mixer call. The record, the
 * listeners and the stored settings stay outside the lock, as the callback does not touch them.
 * Without a device, plays end after the recording step.
 */
#include "engine/audio/AudioManager.hpp"

#include <SDL.h>

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "engine/core/Log.hpp"

namespace eng {

namespace {
// Holds the device lock so the callback never sees a half-made change.
class DeviceLock {
 public:
  // Device 0 means none is open, and the lock then does nothing, so the setters need no separate
  // silent path.
  explicit DeviceLock(std::uint32_t device) : device_(device) {
    if (device_) SDL_LockAudioDevice(device_);
  }
  ~DeviceLock() {
    if (device_) SDL_UnlockAudioDevice(device_);
  }
  DeviceLock(const DeviceLock&) = delete;
  DeviceLock& operator=(const DeviceLock&) = delete;

 private:
  std::uint32_t device_;
};
}  // namespace

AudioManager::AudioManager(bool silent, SoundBank bank) : bank_(std::move(bank)) {
  if (!silent) OpenDevice();
}

AudioManager::~AudioManager() {
  // Closing the device ends the callbacks before mixer_ and bank_, which they use, are destroyed
  // as members.
  if (device_) {
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

AudioManager& AudioManager::Get() {
  Engine* engine = Engine::TryGet();
  AudioManager* audio = engine ? engine->GetSystem<AudioManager>() : nullptr;
  if (!audio) throw std::logic_error("no AudioManager installed");
  return *audio;
}

void AudioManager::OpenDevice() {
  // A missing device is not an error for a game: it plays on, silently.
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Warn("audio unavailable ({}); sound is off", SDL_GetError());
    return;
  }
  SDL_AudioSpec want{};
  want.freq = kAudioRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = &AudioManager::Callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  // No allowed changes: SDL converts to whatever the hardware wants, so the mixer always sees this format.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    Log::Warn("audio device unavailable ({}); sound is off", SDL_GetError());
    // Undone here because the destructor quits the subsystem only when a device is open.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  Log::Debug("audio: driver {}, {} Hz, {} frames a buffer", SDL_GetCurrentAudioDriver(), have.freq, have.samples);
  // SDL opens a device paused; callbacks start with this call.
  SDL_PauseAudioDevice(device_, 0);
}

void AudioManager::Callback(void* self, std::uint8_t* stream, int len) {
  // SDL holds the device lock while this runs.
  auto* audio = static_cast<AudioManager*>(self);
  // len counts bytes: 1024 stereo frames of floats are 8192 bytes, so a span of 2048.
  audio->mixer_.Mix(std::span<float>(reinterpret_cast<float*>(stream), static_cast<std::size_t>(len) / sizeof(float)));
}

// The kind is part of the key, so a group and a playlist with the same unknown name are each
// warned about once.
bool AudioManager::KnownOrWarn(bool found, std::string_view kind, std::string_view name) {
  if (found) return true;
  std::string key = std::string(kind) + ":" + std::string(name);
  if (warned_.insert(std::move(key)).second) Log::Warn("unknown {} \"{}\"", kind, name);
  return false;
}

// Needs a ring of at least one slot. With four slots, all full, and first_ at 3, the new play
// overwrites slot 3 and first_ wraps to 0, now the oldest.
void PlayedSounds::Add(std::string_view name, float volume, float gain, std::uint64_t frame, bool playlist) {
  PlayedSound* slot = nullptr;
  if (count_ < ring_.size()) {
    slot = &ring_[(first_ + count_++) % ring_.size()];
  } else {
    slot = &ring_[first_];  // the oldest makes room
    first_ = (first_ + 1) % ring_.size();
  }
  slot->name.assign(name);
  slot->volume = volume;
  slot->gain = gain;
  slot->frame = frame;
  slot->playlist = playlist;
}

void AudioManager::Record(std::string_view name, float volume, float gain, bool playlist) {
  const Engine* engine = Engine::TryGet();
  played_.Add(name, volume, gain, engine ? engine->time().frameCount : 0, playlist);
  if (listeners_.empty()) return;
  // No copy of the listeners per play: a removal during the calls waits until they are over, and the walk goes
  // by id, so a listener added meanwhile does not upset it.
  ++notifying_;
  // Ids only grow, so a listener added during the walk comes last and hears this play too.
  for (auto it = listeners_.begin(); it != listeners_.end(); it = listeners_.upper_bound(it->first)) {
    if (std::find(leaving_.begin(), leaving_.end(), it->first) == leaving_.end()) it->second(name, volume);
  }
  // A listener may itself play a sound and re-enter Record; only the outermost call erases, when
  // no walk still stands on an entry.
  if (--notifying_ > 0) return;
  for (const int id : leaving_) listeners_.erase(id);
  leaving_.clear();
}

void AudioManager::Play(std::string_view group, float volume) {
  if (group.empty()) return;
  const auto it = bank_.groups.find(group);
  if (!KnownOrWarn(it != bank_.groups.end(), "sound group", group)) return;
  // Recorded before the silent check, so listeners hear plays without a device. With volume 1.5
  // and effects at 0.5, the record keeps 1.5 as volume and 0.5 as gain.
  Record(group, volume, Mixer::Unit(volume) * effectsVolume_, false);
  if (silent()) return;
  DeviceLock lock(device_);
  mixer_.Play(&it->second, volume);
}

void AudioManager::PlayPlaylist(std::string_view name) {
  const auto it = bank_.playlists.find(name);
  if (!KnownOrWarn(it != bank_.playlists.end(), "playlist", name)) return;
  Record(name, 1.0f, musicVolume_, true);
  if (current_ == name) return;
  // Set even when silent, so currentPlaylist and the restart check work the same without a device.
  current_ = std::string(name);
  if (silent()) return;
  DeviceLock lock(device_);
  mixer_.PlayMusic(&it->second);
}

void AudioManager::StopPlaylist() {
  if (current_.empty()) return;
  current_.clear();
  if (silent()) return;
  DeviceLock lock(device_);
  mixer_.PlayMusic(nullptr);
}

void AudioManager::SetMuted(bool muted) {
  muted_ = muted;
  DeviceLock lock(device_);
  // The two flags are kept apart: when quiet ends, a player's mute still holds.
  mixer_.SetMuted(muted_ || quiet_);
}

void AudioManager::SetQuiet(bool quiet) {
  quiet_ = quiet;
  DeviceLock lock(device_);
  mixer_.SetMuted(muted_ || quiet_);
}

void AudioManager::SetEffectsVolume(float volume) {
  // The clamped value is kept here as well as in the mixer, because Play works out its recorded
  // gain from it.
  effectsVolume_ = Mixer::Unit(volume);
  DeviceLock lock(device_);
  mixer_.SetEffectsVolume(effectsVolume_);
}

void AudioManager::SetMusicVolume(float volume) {
  musicVolume_ = Mixer::Unit(volume);
  DeviceLock lock(device_);
  mixer_.SetMusicVolume(musicVolume_);
}

int AudioManager::AddPlayListener(PlayListener listener) {
  const int id = nextListener_++;
  listeners_.emplace(id, std::move(listener));
  return id;
}

void AudioManager::RemovePlayListener(int id) {
  if (notifying_ > 0) {
    // Erasing now could destroy the listener that is running and the entry Record's walk stands
    // on.
    leaving_.push_back(id);
  } else {
    listeners_.erase(id);
  }
}

void AudioManager::Mix(std::span<float> out) {
  if (silent()) {
    std::fill(out.begin(), out.end(), 0.0f);
    return;
  }
  DeviceLock lock(device_);
  mixer_.Mix(out);
}

void AudioManager::SetDevicePaused(bool paused) {
  if (device_) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

// Get throws until the engine that TryGet returns has a manager, so install it before anything
// plays a sound.
void InstallAudio(Engine& engine, bool silent, SoundBank bank) {
  engine.AddSystem<AudioManager>(Phase::Late, silent, std::move(bank));
}

}  // namespace eng
