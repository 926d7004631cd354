/*
 * Compares the rectangles and points that the layout reports with numbers worked out by hand on
 * the 1080 x 2280 reference area. Rectangles from ReferenceRect count y up from the bottom left,
 * while screen points count y down from the top, so the two cannot be mixed in one sum. Tests
 * change a transform and read the result at once, with no frame in between. The flow layout test
 * calls Arrange itself before it reads its children.
 */
#include <gtest/gtest.h>

#include "engine/ui/UiFixture.hpp"

namespace {

using eng::Rect;
using eng::Vec2;

class LayoutTest : public test::UiFixture {};

void ExpectRect(const Rect& actual, const Rect& expected, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
  EXPECT_NEAR(actual.width, expected.width, 1e-3f) << what;
  EXPECT_NEAR(actual.height, expected.height, 1e-3f) << what;
}

TEST_F(LayoutTest, AnchorsPivotAndOffsetsPlaceRectanglesOnTheCanvas) {
  struct Case {
    const char* name;
    Vec2 anchorMin, anchorMax, pivot, pos, size;
    float scale;
    Rect expected;  // canvas units, origin bottom left, y up
  };
  // The size is the anchor span plus size, and the pivot sits at the anchor point plus pos. For
  // the stretched case the width is 1080 - 40 = 1040 and the height 2280 - 60 = 2220; the pivot is
  // at (530, 1130), and half the size back from it gives (10, 20).
  const Case cases[] = {
      {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100}, 1, {490, 1090, 100, 100}},
      {"top left corner", {0, 1}, {0, 1}, {0, 1}, {20, -30}, {200, 100}, 1, {20, 2150, 200, 100}},
      {"bottom right corner", {1, 0}, {1, 0}, {1, 0}, {-10, 10}, {50, 60}, 1, {1020, 10, 50, 60}},
      {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-10, -10}, {-40, -60}, 1, {10, 20, 1040, 2220}},
      {"top bar", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 200}, 1, {0, 2080, 1080, 200}},
      {"pivot at its corner", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {100, 50}, 1, {540, 1140, 100, 50}},
      {"scaled about its pivot",
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0, 0},
       {100, 100},
       2,
       {440, 1040, 200, 200}},
  };
  std::vector<eng::RectTransform*> rects;
  LoadUi([&](eng::Scene&, eng::GameObject* canvas) {
    for (const Case& c : cases) {
      auto* rt = AddRect(canvas, c.name, c.anchorMin, c.anchorMax, c.pivot, c.pos, c.size);
      rt->transform().SetLocalScale(c.scale);
      rects.push_back(rt);
    }
  });
  for (std::size_t i = 0; i < rects.size(); ++i)
    ExpectRect(rects[i]->ReferenceRect(), cases[i].expected, cases[i].name);
}

TEST_F(LayoutTest, ChildrenFollowTheirParentsRectangleScaleAndRotation) {
  eng::RectTransform *panel = nullptr, *inner = nullptr, *corner = nullptr;
  LoadUi([&](eng::Scene&, eng::GameObject* canvas) {
    panel = AddRect(canvas, "panel", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 0}, {400, 600});
    inner = AddRect(&panel->gameObject(), "inner", {0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {});
    inner->Stretch({10, 10}, {10, 10});
    corner = AddRect(&panel->gameObject(), "corner", {1, 1}, {1, 1}, {1, 1}, {0, 0}, {40, 20});
  });
  ExpectRect(panel->ReferenceRect(), {640, 1140, 400, 600}, "panel");
  ExpectRect(inner->ReferenceRect(), {650, 1150, 380, 580}, "stretched child");
  ExpectRect(corner->ReferenceRect(), {1000, 1720, 40, 20}, "child at the parent's top right");

  panel->transform().SetLocalScale(0.5f);  // about the panel's pivot at (640, 1140)
  ExpectRect(inner->ReferenceRect(), {645, 1145, 190, 290}, "child of a scaled parent");

  panel->transform().SetLocalScale(1.0f);
  panel->transform().SetLocalRotation(90.0f);  // counter-clockwise on screen
  // A quarter turn about the pivot sends a local point (x, y) to (-y, x). The corner covers x 360
  // to 400 and y 580 to 600 in the panel, so it ends up at x -600 to -580 and y 360 to 400 from
  // the pivot, with width and height swapped.
  ExpectRect(corner->ReferenceRect(), {640 - 600, 1140 + 360, 20, 40}, "child of a turned parent");
}

TEST_F(LayoutTest, ReferenceUnitsMapOntoTheMainCamerasViewport) {
  // SetUp has already run with a width of 216, so the field and the renderer are both changed
  // here, before the scene is loaded.
  width = 300;  // a wider output: bars of 42 px left and right of a 216 x 456 picture
  eng::Renderer::Get().Resize(300, 456);
  LoadUi([](eng::Scene& s, eng::GameObject*) {
    s.Find("Main Camera")->GetComponent<eng::Camera>()->SetRect({42.0f / 300.0f, 0.0f, 216.0f / 300.0f, 1.0f});
  });
  // The scale comes from the camera's picture, not the whole output: 216 / 1080 = 0.2. The left
  // bar is then added to x, so reference x 540 becomes 42 + 108 = 150.
  EXPECT_NEAR(eng::ui::CanvasScale(), 0.2f, 1e-5f);
  struct Case {
    Vec2 ref, screen;
  };
  const Case cases[] = {
      {{540, 1140}, {150, 228}}, {{0, 0}, {42, 0}}, {{1080, 2280}, {258, 456}}, {{100, 50}, {62, 10}}};
  for (const Case& c : cases) {
    const Vec2 s = eng::ui::ReferenceToScreen(c.ref);
    EXPECT_NEAR(s.x, c.screen.x, 1e-3f) << c.ref.x << "," << c.ref.y;
    EXPECT_NEAR(s.y, c.screen.y, 1e-3f) << c.ref.x << "," << c.ref.y;
    const Vec2 back = eng::ui::ScreenToReference(s);
    EXPECT_NEAR(back.x, c.ref.x, 1e-2f);
    EXPECT_NEAR(back.y, c.ref.y, 1e-2f);
  }
}

TEST_F(LayoutTest, ScreenCentreAndFindActiveByName) {
  eng::RectTransform* box = nullptr;
  LoadUi([&](eng::Scene& s, eng::GameObject* canvas) {
    // This object and the hidden box come before the match, so a search that ignored either
    // condition would return the wrong one.
    s.CreateObject("Play");  // not part of the interface
    AddBox(canvas, "Play", {100, 200}, {300, 100})->gameObject().SetActive(false);
    box = AddBox(canvas, "Play", {500, 1000}, {300, 100});
  });
  EXPECT_EQ(eng::ui::FindActiveByName(scene(), "Play"), &box->gameObject());
  const Vec2 c = box->ScreenCenter();
  EXPECT_NEAR(c.x, 650 * 0.2f, 1e-3f);
  // 1050 is the box's middle counted from the top, 1000 + 50; counted from the bottom it would be
  // 1230.
  EXPECT_NEAR(c.y, 1050 * 0.2f, 1e-3f);
  EXPECT_TRUE(box->ContainsScreenPoint(c));
  EXPECT_FALSE(box->ContainsScreenPoint(Screen({490, 1000})));
  EXPECT_EQ(eng::ui::FindActiveByName(scene(), "Nothing"), nullptr);
}

}  // namespace

// Rows fill left to right and wrap before a child that would overflow; each row is centred; hidden children
// and children on their way out take no place.
TEST_F(LayoutTest, FlowLayoutWrapsCentredRowsAndSkipsHiddenChildren) {
  eng::RectTransform* box = nullptr;
  std::vector<eng::RectTransform*> kids;
  LoadUi([&](eng::Scene&, eng::GameObject* canvas) {
    box = AddRect(canvas, "box", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {500, 800});
    box->gameObject().AddComponent<eng::FlowLayout>()->spacing = {20, 10};
    const Vec2 sizes[] = {{200, 100}, {200, 120}, {100, 50}, {100, 50}, {60, 60}, {100, 50}};
    for (std::size_t i = 0; i < std::size(sizes); ++i) {
      kids.push_back(AddRect(&box->gameObject(), "kid" + std::to_string(i), {0, 0}, {0, 0}, {0, 0}, {}, sizes[i]));
    }
  });
  kids[4]->gameObject().SetActive(false);
  // No frame runs between Destroy and Arrange, so the layout has to leave out a child that is only
  // marked to go. Counting it would widen row 2 from 220 to 340 and shift both of its children
  // left.
  scene().Destroy(&kids[5]->gameObject());
  box->gameObject().GetComponent<eng::FlowLayout>()->Arrange();
  // The box spans x 290..790, y 740..1540 on the canvas. Row 1: 200 + 20 + 200 = 420 wide, 120 tall; the
  // third child would make it 540. Row 2: 100 + 20 + 100 = 220 wide, 10 below row 1.
  ExpectRect(kids[0]->ReferenceRect(), {330, 1430, 200, 100}, "first of row 1");
  // Row 1 starts at 290 + (500 - 420) / 2 = 330, so its second child starts at 330 + 200 + 20 =
  // 550. This child fills the row's 120 height, while the first, 100 tall, is centred in it and
  // sits 10 higher.
  ExpectRect(kids[1]->ReferenceRect(), {550, 1420, 200, 120}, "second of row 1");
  ExpectRect(kids[2]->ReferenceRect(), {430, 1360, 100, 50}, "first of row 2");
  ExpectRect(kids[3]->ReferenceRect(), {550, 1360, 100, 50}, "second of row 2");
}
