#pragma once

namespace mergeduel {
// The player's sound choices, kept in the settings store and handed to the audio manager: the mute choice
// ("Muted", 1 muted, 0 not; M and the on-screen control toggle it) and the volumes of the music and of the
// sounds ("MusicVolume", default 0.5, and "EffectsVolume", default 1: the levels the game always played at).
// A stored volume is read into 0..1, not a number as 0; the file keeps what it holds.

namespace sound {

inline constexpr const char* kMutedKey = "Muted";
inline constexpr const char* kMusicVolumeKey = "MusicVolume";
inline constexpr const char* kEffectsVolumeKey = "EffectsVolume";
inline constexpr float kDefaultMusicVolume = 0.5f;
inline constexpr float kDefaultEffectsVolume = 1.0f;

// The stored choices, read into their ranges.
bool StoredMuted();
float StoredMusicVolume();
float StoredEffectsVolume();

// Gives the audio manager the stored choices (at start-up).
void ApplyStored();
// Flips the mute choice, stores it and applies it at once; returns the new choice.
bool ToggleMute();
// Store the volume and apply it at once to what is playing.
void SetMusicVolume(float volume);
void SetEffectsVolume(float volume);

}  // namespace sound

}  // namespace mergeduel
