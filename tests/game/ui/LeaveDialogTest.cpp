// The leave dialog of the solo match and of the duel, as drawn.

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/input/Input.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/ui/FocusNavigator.hpp"
#include "engine/ui/RectTransform.hpp"
#include "support/GameFixture.hpp"

namespace {

class LeaveDialogTest : public test::GameFixture {
 protected:
  void Key(SDL_Keycode key) {
    eng::InputSystem::Get().InjectKey(key, true);
    Step();
    eng::InputSystem::Get().InjectKey(key, false);
    Step();
  }
  // Opens the dialog with Escape once the match has started, and lets it slide in.
  void OpenDialog(const std::string& sceneName) {
    LoadScene(sceneName);
    Step(150);
    Key(SDLK_ESCAPE);
    Step(60);
  }
};

TEST_F(LeaveDialogTest, TabDrawsTheFocusRingOverTheDialogInEveryMatch) {
  for (const char* sceneName : {"NormalGameScene", "CpuBattleGameScene"}) {
    SCOPED_TRACE(sceneName);
    OpenDialog(sceneName);
    eng::Renderer& r = eng::Renderer::Get();
    // Just left of the stay button, in the middle of its height, where the ring's outline comes.
    const eng::Rect stay = scene().Find("StayButton")->GetComponent<eng::RectTransform>()->ReferenceRect();
    const float scale = static_cast<float>(r.width()) / 1080.0f;
    const int x = static_cast<int>((stay.x - 8.0f) * scale);
    const int y = static_cast<int>((2280.0f - (stay.y + stay.height / 2.0f)) * scale);
    r.RenderNow();
    const eng::Color before = r.ReadPixel(x, y);

    Key(SDLK_TAB);
    auto* nav = scene().FindObjectOfType<eng::FocusNavigator>();
    ASSERT_TRUE(nav && nav->focused());
    ASSERT_EQ(nav->focused()->gameObject().name(), "StayButton") << "the first of the dialog's buttons";
    r.RenderNow();
    const eng::Color ring = r.ReadPixel(x, y);
    // The card is cream; the ring's blue shows through as less red and more blue than green.
    EXPECT_LT(ring.r, before.r - 0.2f) << "the ring is drawn over the dialog";
    EXPECT_GT(ring.b, ring.g);
  }
}

}  // namespace
