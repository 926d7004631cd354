// The game's tests run the services without the program's desktop part.
#include "game/shell/Systems.hpp"

namespace mergeduel {

namespace test {

mergeduel::SystemsHooks FixtureHooks() { return {}; }

}  // namespace test

}  // namespace mergeduel
