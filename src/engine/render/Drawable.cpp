/*
 * Keeps one list of world drawables and one of screen layers, each in creation order and including
 * inactive objects. Both kinds draw serials from a single counter, starting at 1. All() returns
 * the live list, so creating or destroying an entry while iterating over it invalidates the
 * iteration.
 */
#include "engine/render/Drawable.hpp"

#include <algorithm>

namespace eng {

namespace {
std::uint64_t g_serial = 0;
std::vector<WorldDrawable*>& WorldList() {
  static std::vector<WorldDrawable*> list;
  return list;
}
std::vector<ScreenLayer*>& LayerList() {
  static std::vector<ScreenLayer*> list;
  return list;
}
template <typename T>
void Remove(std::vector<T*>& list, T* item) {
  auto it = std::find(list.begin(), list.end(), item);
  if (it != list.end()) list.erase(it);
}
}  // namespace

WorldDrawable::WorldDrawable() : serial_(++g_serial) { WorldList().push_back(this); }
WorldDrawable::~WorldDrawable() { Remove(WorldList(), this); }
const std::vector<WorldDrawable*>& WorldDrawable::All() { return WorldList(); }

ScreenLayer::ScreenLayer() : serial_(++g_serial) { LayerList().push_back(this); }
ScreenLayer::~ScreenLayer() { Remove(LayerList(), this); }
const std::vector<ScreenLayer*>& ScreenLayer::All() { return LayerList(); }

}  // namespace eng
