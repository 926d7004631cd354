#include "game/ui/Main_ScoreBoard.hpp"

void Main_ScoreBoard::OpenUI(bool playerWins) { shownWins = playerWins; }
