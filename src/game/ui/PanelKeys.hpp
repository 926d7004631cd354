#pragma once
// Escape (and Android's back key, and the pad's B or Start) for the overlay panels: in a match it opens the
// leave dialog, or closes it when it is open; in the lobby it closes the panel on top. A match whose window
// loses focus opens the leave dialog too.

#include "engine/core/Object.hpp"

class PanelKeys : public eng::Component {
 public:
  void Update() override;
};
