#pragma once
// The end-of-match score board of the solo match.

#include "engine/core/Object.hpp"

class Main_ScoreBoard : public eng::Component {
 public:
  // Shows the board for a match that ended with `playerWins`.
  void OpenUI(bool playerWins);

  bool shownWins = false;
};
