/*
 * Moves the sound choices between the settings store and the audio manager. The Stored functions
 * read the store, and ApplyStored passes their results on in one go; ToggleMute and the two
 * setters write the store and the audio manager together, so the two stay in step without another
 * ApplyStored.
 */
#include "game/sound/SoundSettings.hpp"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioManager.hpp"
#include "engine/store/Stores.hpp"

namespace mergeduel {

namespace sound {

namespace {
float Volume(const char* key, float defaultValue) {
  const float v = eng::Stores::Settings().GetFloat(key, defaultValue);
  // NaN is tested first because clamp's comparisons are all false for it and would let it through.
  // Otherwise 1.7 becomes 1 and -0.2 becomes 0.
  return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}
}  // namespace

bool StoredMuted() { return eng::Stores::Settings().GetInt(kMutedKey, 0) == 1; }
float StoredMusicVolume() { return Volume(kMusicVolumeKey, kDefaultMusicVolume); }
float StoredEffectsVolume() { return Volume(kEffectsVolumeKey, kDefaultEffectsVolume); }

void ApplyStored() {
  eng::AudioManager& audio = eng::AudioManager::Get();
  audio.SetMuted(StoredMuted());
  audio.SetMusicVolume(StoredMusicVolume());
  audio.SetEffectsVolume(StoredEffectsVolume());
}

bool ToggleMute() {
  eng::AudioManager& audio = eng::AudioManager::Get();
  // The new choice is the opposite of what the audio manager holds now, not of the stored value.
  const bool muted = !audio.muted();
  eng::Stores::Settings().SetInt(kMutedKey, muted ? 1 : 0);
  audio.SetMuted(muted);
  return muted;
}

void SetMusicVolume(float volume) {
  eng::Stores::Settings().SetFloat(kMusicVolumeKey, volume);
  eng::AudioManager::Get().SetMusicVolume(volume);
}

void SetEffectsVolume(float volume) {
  eng::Stores::Settings().SetFloat(kEffectsVolumeKey, volume);
  eng::AudioManager::Get().SetEffectsVolume(volume);
}

}  // namespace sound

}  // namespace mergeduel
