/*
 * Builds a canvas with one object for each outcome of aiming a tap by name, then checks both the
 * answer and the wording of the refusal. The scene is laid out once and stepped, and the same
 * scene then serves every row of the table. A last check turns the accepted aim from screen to
 * reference units to see where it lands.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/TapAim.hpp"
#include "engine/ui/UiSpace.hpp"
#include "game/scenes/SceneKit.hpp"
#include "game/scenes/Scenes.hpp"
#include "support/GameFixture.hpp"

namespace mergeduel {

namespace {

namespace kit = mergeduel::kit;

class TapAimTest : public test::GameFixture {};

TEST_F(TapAimTest, PressesOnlyWhatAPlayerCouldPress) {
  LoadScene([](eng::Scene& s) {
    mergeduel::BuildSceneBasics(s);
    eng::GameObject* canvas = kit::Canvas(s, "Canvas", 0);
    const eng::Vec2 mid{0.5f, 0.5f};
    kit::TextButton(s, canvas, "Open", mid, {0, 600}, {300, 150}, "Open", kit::kAccent, nullptr);
    kit::TextButton(s, canvas, "Under", mid, {0, 0}, {300, 150}, "Under", kit::kAccent, nullptr);
    // At the same centre, 400 × 200 contains all of Under's 300 × 150, so no edge of the button is
    // left to press.
    kit::Panel(s, canvas, "Over", mid, {0, 0}, {400, 200}, kit::kCream);  // drawn later: on top
    // Its left edge is 2000 - 150 = 1850 units from the middle, so no part of it reaches the
    // screen.
    kit::TextButton(s, canvas, "Away", mid, {2000, 0}, {300, 150}, "Away", kit::kAccent, nullptr);
    kit::Label(s, canvas, "Caption", mid, {0, -600}, {300, 100}, "words", 40, kit::kInk);
    kit::TextButton(s, canvas, "Hidden", mid, {0, -300}, {300, 150}, "Hidden", kit::kAccent, nullptr)
        ->gameObject()
        .SetActive(false);
  });
  Step();
  struct Case {
    const char* name;
    bool ok;
    const char* says;  // part of the refusal
  };
  const Case cases[] = {
      {"Open", true, ""},
      {"Under", false, "\"Under\" is covered by \"Over\""},
      {"Away", false, "\"Away\" is off the screen"},
      {"Caption", false, "\"Caption\" takes no presses"},
      {"Hidden", false, "no active interface object named \"Hidden\""},
      {"Nothing", false, "no active interface object named \"Nothing\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const mergeduel::TapAim aim = mergeduel::AimTap(scene(), c.name);
    EXPECT_EQ(aim.ok, c.ok) << aim.error;
    // An empty `says` is found in any string, so for Open this line checks nothing and `ok`
    // decides alone.
    EXPECT_NE(aim.error.find(c.says), std::string::npos) << aim.error;
  }
  const mergeduel::TapAim open = mergeduel::AimTap(scene(), "Open");
  const eng::Vec2 ref = eng::ui::ScreenToReference(open.at);
  EXPECT_NEAR(ref.x, 540.0f, 1.0f);
  EXPECT_NEAR(ref.y, 540.0f, 1.0f) << "the centre of the object";
}

}  // namespace

}  // namespace mergeduel
