#include "game/versus/LogicManager_CPU.hpp"

void LogicManager_CPU::SetScore(eng::Transform*, float, bool) {}

void LogicManager_CPU::GameOver() {}
