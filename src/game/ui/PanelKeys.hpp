#pragma once
// Escape (and Android's back key) for the overlay panels: in a match it closes the shop or the leave dialog
// when one is open, and otherwise opens the leave dialog; in the lobby it closes the panel on top.

#include "engine/core/Object.hpp"

class PanelKeys : public eng::Component {
 public:
  void Update() override;
};
