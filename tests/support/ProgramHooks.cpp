// The program's tests run the services as the program does, desktop keys included.
#include "app/Desktop.hpp"
#include "game/shell/Systems.hpp"

namespace mergeduel {

namespace test {

mergeduel::SystemsHooks FixtureHooks() { return mergeduel::DesktopHooks(); }

}  // namespace test

}  // namespace mergeduel
