/*
 * Turns an object's name into a screen point through a chain of checks, each of which returns
 * early with its own reason. The name is looked up, its centre is held against the reference
 * picture, and a raycast there must hit the object or something below it in the tree. ok and at
 * are set only after the last check.
 */
#include "app/TapAim.hpp"

#include <fmt/format.h>

#include "engine/core/Escape.hpp"
#include "engine/core/Object.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/UiSpace.hpp"

namespace mergeduel {

namespace {

// Climbs from g through its parents. g itself counts, and a label inside a button passes for the
// button.
bool Within(const eng::GameObject& g, const eng::GameObject& root) {
  for (const eng::GameObject* o = &g; o; o = o->parent()) {
    if (o == &root) return true;
  }
  return false;
}

}  // namespace

TapAim AimTap(eng::Scene& scene, std::string_view name) {
  TapAim aim;
  eng::GameObject* target = eng::ui::FindActiveByName(scene, name);
  auto* rect = target ? target->GetComponent<eng::RectTransform>() : nullptr;
  if (!rect) {
    aim.error = fmt::format("no active interface object named {} to tap", eng::Quoted(name));
    return aim;
  }
  const eng::Vec2 at = rect->ScreenCenter();
  const eng::Vec2 ref = eng::ui::ScreenToReference(at);
  // The far edges are exclusive: x equal to kReferenceWidth is already outside.
  if (ref.x < 0.0f || ref.y < 0.0f || ref.x >= eng::ui::kReferenceWidth || ref.y >= eng::ui::kReferenceHeight) {
    aim.error = fmt::format("\"{}\" is off the screen (its centre is at {:.0f}, {:.0f}); a player could not tap it",
                            name, ref.x, ref.y);
    return aim;
  }
  const eng::Graphic* top = eng::EventSystem::Raycast(at);
  if (!top) {
    aim.error = fmt::format("\"{}\" takes no presses at its centre; a player could not tap it", name);
    return aim;
  }
  if (!Within(top->gameObject(), *target)) {
    aim.error = fmt::format("\"{}\" is covered by \"{}\" at its centre; a player could not tap it", name,
                            top->gameObject().name());
    return aim;
  }
  aim.ok = true;
  aim.at = at;
  return aim;
}

}  // namespace mergeduel
