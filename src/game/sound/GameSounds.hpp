#pragma once
// The game's sound groups and music loops, designed on the engine's synthesizer and made at start-up.

#include <span>
#include <string_view>

#include "engine/audio/Synth.hpp"

namespace mergeduel {

// The names the game plays its sounds and playlists by.
std::span<const std::string_view> SoundGroupNames();
std::span<const std::string_view> PlaylistNames();
// Empty buffer for a name that is not ours.
eng::SoundBuffer SynthesizeSound(std::string_view group);
// A loop: its last sample runs straight into its first.
eng::SoundBuffer SynthesizePlaylist(std::string_view playlist);

// Every group and playlist; with withSamples false only the names (buffers left empty), so a silent run
// still knows what exists without paying for the synthesis.
eng::SoundBank GameSoundBank(bool withSamples = true);

}  // namespace mergeduel
