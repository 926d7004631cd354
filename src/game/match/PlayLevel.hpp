#pragma once

namespace mergeduel {

// One side's upgrades in a match.
class PlayLevel {
 public:
  int SizeDownUpgrade = 0;  // each step shrinks every piece of the side by 0.738
  int LvExpansion = 0;      // E: the side's levels run from 3E to 3E + 8; each step also shrinks by 0.738
  int HighCircle = 0;       // highest full level reached on the side this match
};

}  // namespace mergeduel
