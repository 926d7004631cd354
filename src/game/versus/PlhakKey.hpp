#pragma once
// A debug key for trying the duel: F9 rains attack pieces on the player's board. It works in debug builds,
// and in a release build only when the program was asked for it (--debug-keys): a player never meets it.

#include "engine/core/Object.hpp"

namespace mergeduel {

class PlhakKey : public eng::Component {
 public:
  static void Enable(bool on);
  static bool Enabled();

  void Update() override;
};

}  // namespace mergeduel
