#include "app/App.hpp"

namespace mergeduel {
int RunApp(int, char**) { return 0; }
}  // namespace mergeduel
