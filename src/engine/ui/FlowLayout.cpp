/*
 * Collects the children that take part, then fills one row at a time, measuring it before placing
 * it because centring needs the finished row's width.
 */
#include "engine/ui/FlowLayout.hpp"

#include <algorithm>
#include <vector>

#include "engine/ui/RectTransform.hpp"

namespace eng {

void FlowLayout::Arrange() {
  const auto* own = GetComponent<RectTransform>();
  if (!own) return;
  const float width = own->rect().width;

  std::vector<RectTransform*> items;
  for (GameObject* child : gameObject().children()) {
    if (!child->activeSelf() || child->destroyRequested()) continue;
    if (auto* r = child->GetComponent<RectTransform>()) items.push_back(r);
  }

  float top = 0.0f;
  std::size_t i = 0;
  while (i < items.size()) {
    // Take as many as fit (at least one), then centre them.
    std::size_t end = i;
    float rowWidth = 0.0f;
    float rowHeight = 0.0f;
    while (end < items.size()) {
      const Vec2 size = items[end]->sizeDelta;
      const float grown = rowWidth + (end > i ? spacing.x : 0.0f) + size.x;
      // The first child is taken even when wider than the row; otherwise end would stay at i and
      // the outer loop would never finish.
      if (end > i && grown > width) break;
      rowWidth = grown;
      rowHeight = std::max(rowHeight, size.y);
      ++end;
    }
    // Two children 200 wide with spacing 20 make a row of 420: x starts at -210 and their centres
    // land at -110 and 110.
    float x = -rowWidth / 2.0f;
    for (std::size_t k = i; k < end; ++k) {
      RectTransform* r = items[k];
      r->SetAnchors({0.5f, 1.0f}, {0.5f, 1.0f});
      r->pivot = {0.5f, 0.5f};
      r->anchoredPosition = {x + r->sizeDelta.x / 2.0f, -(top + rowHeight / 2.0f)};
      x += r->sizeDelta.x + spacing.x;
    }
    top += rowHeight + spacing.y;
    i = end;
  }
}

}  // namespace eng
