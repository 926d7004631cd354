#pragma once

namespace mergeduel {
// Parses the command line and runs the game; returns the process exit status.
int RunApp(int argc, char** argv);
}  // namespace mergeduel
