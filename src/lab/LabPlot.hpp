#pragma once
// The lab's picture: the win rate of every duel with its interval, and how long the matches of every
// configuration lasted, drawn with Cairo in the game's colours and font.

#include <filesystem>
#include <string>

#include "lab/LabReport.hpp"

namespace mergeduel {

// False, with the reason in `error`, when the PNG cannot be written.
bool DrawLabPlot(const LabReport& report, const std::filesystem::path& file, std::string* error);

}  // namespace mergeduel
