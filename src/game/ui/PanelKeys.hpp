#pragma once
// Escape (and Android's back key, and the pad's B or Start) for the overlay panels: in a match it closes the
// shop or the leave dialog when one is open, and otherwise opens the leave dialog; in the lobby it closes the
// panel on top; in auto-play it goes back to the lobby. A running match whose window loses focus opens the
// leave dialog too.

#include "engine/core/Object.hpp"

namespace mergeduel {

class PanelKeys : public eng::Component {
 public:
  void Update() override;
};

}  // namespace mergeduel
