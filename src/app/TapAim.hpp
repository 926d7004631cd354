#pragma once
// Where an input file's `tap NAME` line presses: the centre of the first active interface object called
// NAME, provided a player could press it there too: the centre is on the game's picture and the object
// (or one of its children) is the top-most thing there that takes presses.

#include <string>
#include <string_view>

#include "engine/core/Math.hpp"

namespace eng {
class Scene;
}

namespace mergeduel {

struct TapAim {
  bool ok = false;
  eng::Vec2 at;       // screen pixels, when ok
  std::string error;  // why not, naming the object, when not ok
};

TapAim AimTap(eng::Scene& scene, std::string_view name);

}  // namespace mergeduel
