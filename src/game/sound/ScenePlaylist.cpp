/*
 * Asks the audio manager for the named playlist once at start, unless the name is empty.
 */
#include "game/sound/ScenePlaylist.hpp"

#include "engine/audio/AudioManager.hpp"

namespace mergeduel {

void ScenePlaylist::Start() {
  if (!playlist.empty()) eng::AudioManager::Get().PlayPlaylist(playlist);
}

}  // namespace mergeduel
