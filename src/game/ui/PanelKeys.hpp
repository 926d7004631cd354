#pragma once
// Escape (and Android's back key) for the overlay panels: in a match it opens the leave dialog, or closes it
// when it is open; in the lobby it closes the panel on top.

#include "engine/core/Object.hpp"

class PanelKeys : public eng::Component {
 public:
  void Update() override;
};
