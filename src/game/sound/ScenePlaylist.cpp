#include "game/sound/ScenePlaylist.hpp"

#include "engine/audio/AudioManager.hpp"

void ScenePlaylist::Start() {
  if (!playlist.empty()) eng::AudioManager::Get().PlayPlaylist(playlist);
}
