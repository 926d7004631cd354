#pragma once
// The lobby shop panel: its entries offer the profile pictures of one character, one variant each, for
// gold. Fills them with character 0 when it starts.

#include <vector>

#include "engine/core/Object.hpp"

class Plitme;

class Main_Lo_Shop : public eng::Component {
 public:
  void Start() override;

  // Entry i shows variant i of character `f`; entries past the last variant are switched off.
  void ButtonSetup(int f);
  void ResetPlitmes();

  std::vector<Plitme*> Plitmes;  // in display order
};
