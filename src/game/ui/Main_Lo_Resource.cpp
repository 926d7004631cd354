/*
 * Counts frame time down and writes the current gold into the label when it runs out: first after
 * 0.1 seconds, then every half second.
 */
#include "game/ui/Main_Lo_Resource.hpp"

#include <string>

#include "engine/core/Time.hpp"
#include "engine/ui/Text.hpp"
#include "game/shell/DataManager.hpp"

namespace mergeduel {

void Main_Lo_Resource::Update() {
  time -= eng::Time::deltaTime();
  if (time > 0.0f) return;
  time = Ttime;
  if (GoldText) GoldText->text = std::to_string(DataManager::Gold());
}

}  // namespace mergeduel
