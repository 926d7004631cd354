// What the duel shows, as rectangles on the picture: numbers and panels that must not cover each other,
// the player's board or the picture's edge.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VersusFixture.hpp"
#include "engine/core/Scene.hpp"
#include "engine/ui/FloatingNumbers.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"

namespace {

bool Overlap(const eng::Rect& a, const eng::Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

class DuelLayoutTest : public versustest::VersusFixture {
 protected:
  // The combo numbers on show, in canvas units.
  std::vector<eng::Rect> ComboNumbers() {
    std::vector<eng::Rect> out;
    for (const auto& o : scene().objects()) {
      if (!o->activeInHierarchy() || !o->GetComponent<eng::FloatingNumber>()) continue;
      const eng::Text* t = o->GetComponent<eng::Text>();
      if (t && t->text.starts_with("Combo ") && t->color.a > 0.0f)
        out.push_back(o->GetComponent<eng::RectTransform>()->ReferenceRect());
    }
    return out;
  }
};

TEST_F(DuelLayoutTest, TheComboNumbersOfQuickChainsNeverLieOverEachOther) {
  LoadVersus();
  std::size_t most = 0;
  for (int merge = 0; merge < 5; ++merge) {
    cpu->SetScore(nullptr, 3.0f, true);
    cpu->SetScore(nullptr, 3.0f, false);
    for (int frame = 0; frame < 4; ++frame) {
      Step();
      const std::vector<eng::Rect> shown = ComboNumbers();
      most = std::max(most, shown.size());
      for (std::size_t i = 0; i < shown.size(); ++i) {
        for (std::size_t j = i + 1; j < shown.size(); ++j)
          EXPECT_FALSE(Overlap(shown[i], shown[j])) << "merge " << merge << ", frame " << frame;
      }
    }
  }
  EXPECT_GE(most, 2u) << "both sides' chains show their numbers";
}

}  // namespace
