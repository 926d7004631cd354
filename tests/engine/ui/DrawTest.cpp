/*
 * Renders small UI scenes to an offscreen output and reads pixels back to check images, masks,
 * sorting and text. Positions are given in reference units, five to a screen pixel, with 1080
 * units across 216 pixels. Tests build a scene, call Render, change a field and render again.
 * Besides colours they compare counters such as pixelsDrawn, shapeBuilds and renders, which show
 * whether kept pictures were reused or made anew.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/render/Renderer.hpp"
#include "engine/render/Texture.hpp"
#include "engine/ui/Font.hpp"
#include "engine/ui/UiFixture.hpp"

namespace {

using eng::Color;
using eng::Vec2;
using test::ColorNear;
using test::kBackdrop;

const Color kRed = Color::Hex(0xff0000);
const Color kGold = Color::Hex(0xffcc00);

class DrawTest : public test::UiFixture {
 protected:
  // A 540 x 570 image in the top-left quarter of the reference area: 108 x 114 px on screen.
  eng::Image* AddQuarterImage(eng::GameObject* canvas) {
    auto* rt = AddBox(canvas, "image", {0, 0}, {540, 570});
    auto* img = rt->gameObject().AddComponent<eng::Image>();
    img->color = kRed;
    return img;
  }
};

TEST_F(DrawTest, ImageCoversItsRectangle) {
  LoadUi([&](eng::Scene&, eng::GameObject* canvas) { AddQuarterImage(canvas); });
  Render();
  EXPECT_TRUE(ColorNear(Pixel(54, 57), kRed));
  // Probes stay a few pixels off the edges at 108 and 114: this one is just inside, the next two
  // are 4 pixels outside. Soft edge pixels therefore don't matter.
  EXPECT_TRUE(ColorNear(Pixel(105, 110), kRed));
  EXPECT_TRUE(ColorNear(Pixel(112, 57), kBackdrop));
  EXPECT_TRUE(ColorNear(Pixel(54, 118), kBackdrop));
}

// A picture with a wide clear margin (a label's padding, a panel's shadow room) moved by a pixel: only
// around its visible pixels is drawn again.
TEST_F(DrawTest, MovedPictureRedrawsAroundItsVisiblePixelsOnly) {
  std::vector<std::uint32_t> argb(108 * 114, 0x00000000u);
  // A 10 x 10 opaque square in columns 49 to 58 and rows 52 to 61; all else has alpha 0. The
  // picture has the image's size on screen, 108 x 114, so one texel falls on one pixel.
  for (int y = 52; y < 62; ++y) {
    for (int x = 49; x < 59; ++x) argb[static_cast<std::size_t>(y) * 108 + x] = 0xFFFF0000u;
  }
  eng::Image* img = nullptr;
  LoadUi([&](eng::Scene&, eng::GameObject* canvas) {
    img = AddQuarterImage(canvas);
    // The image colour tints the sprite, so the helper's red is replaced by white to show the
    // sprite's own colours.
    img->color = Color::White();
    // The pixels are moved out of the captured vector, so the builder can give them away just
    // once.
    img->sprite = eng::MakeSprite("square in a margin", eng::Texture::FromARGB(108, 114, std::move(argb)), 100.0f);
  });
  Render();
  img->rectTransform()->anchoredPosition.x += 5.0f;  // a pixel on this output
  Render();
  // The stats are those of the latest Render, so they must be read before another one. The first
  // Render had to draw everything; the second is the one that matters here.
  const eng::Renderer::FrameStats stats = eng::Renderer::Get().lastFrame();
  EXPECT_FALSE(stats.whole);
  // Old and new square together cover columns 49 to 59 and rows 52 to 61, which fit in the 16 x 16
  // block from 48 to 63. Redrawing the whole picture would cost over 12,000 pixels.
  EXPECT_LE(stats.pixelsDrawn, 16u * 16u) << "the tiles under the square where it was and where it is";
  EXPECT_TRUE(ColorNear(Pixel(59, 57), kRed)) << "the square moved a pixel to the right";
  EXPECT_TRUE(ColorNear(Pixel(49, 57), kBackdrop));
}

// What moves under an opaque picture drawn over it (a word drifting behind a button) does not draw that
// part of the output again; under a see-through one it does.
TEST_F(DrawTest, WhatMovesUnderAnOpaquePictureIsNotDrawnAgainThere) {
  for (const float coverAlpha : {1.0f, 0.9f}) {
    SCOPED_TRACE(coverAlpha);
    // Built anew on each pass, because the scene below moves the vector's contents into the
    // texture.
    std::vector<std::uint32_t> argb(108 * 114, 0x00000000u);
    for (int y = 52; y < 62; ++y) {
      for (int x = 49; x < 59; ++x) argb[static_cast<std::size_t>(y) * 108 + x] = 0xFFFF0000u;
    }
    eng::Image* moving = nullptr;
    LoadUi([&](eng::Scene&, eng::GameObject* canvas) {
      moving = AddQuarterImage(canvas);
      moving->color = Color::White();
      moving->sprite = eng::MakeSprite("square", eng::Texture::FromARGB(108, 114, std::move(argb)), 100.0f);
      // Added after the moving image on the same canvas and with the same rectangle, so it is
      // drawn on top and hides it fully when opaque.
      auto* cover = AddBox(canvas, "cover", {0, 0}, {540, 570})->gameObject().AddComponent<eng::Image>();
      cover->color = kGold.WithAlpha(coverAlpha);
    });
    Render();
    moving->rectTransform()->anchoredPosition.x += 5.0f;  // a pixel on this output
    Render();
    const eng::Renderer::FrameStats stats = eng::Renderer::Get().lastFrame();
    EXPECT_FALSE(stats.whole);
    if (coverAlpha == 1.0f) {
      EXPECT_EQ(stats.pixelsDrawn, 0u);
      EXPECT_TRUE(ColorNear(Pixel(59, 57), kGold));
    } else {
      EXPECT_GT(stats.pixelsDrawn, 0u);
      // Pixel (30, 30) lies under the clear margin and shows the cover over the bare backdrop. A
      // difference from it means the red square is tinting the cover at its new place.
      EXPECT_FALSE(ColorNear(Pixel(59, 57), Pixel(30, 30))) << "the square shows through where it moved to";
    }
  }
}

TEST_F(DrawTest, FillAmountCoversItsShareOfTheImage) {
  struct Case {
    const char* name;
    eng::FillMethod method;
    int origin;
    Vec2 drawn, empty;  // reference points inside the image
  };
  // Each case has one probe in the half that should be drawn and one mirrored in the other half,
  // well away from the dividing line at 270 or 285.
  const Case cases[] = {
      {"horizontal from the left", eng::FillMethod::Horizontal, 0, {100, 285}, {440, 285}},
      {"horizontal from the right", eng::FillMethod::Horizontal, 1, {440, 285}, {100, 285}},
      {"vertical from the bottom", eng::FillMethod::Vertical, 0, {270, 500}, {270, 70}},
      {"vertical from the top", eng::FillMethod::Vertical, 1, {270, 70}, {270, 500}},
      // Clockwise from the bottom, half a turn sweeps the left half.
      {"radial from the bottom", eng::FillMethod::Radial360, 0, {100, 285}, {440, 285}},
      {"radial from the top", eng::FillMethod::Radial360, 2, {440, 285}, {100, 285}},
  };
  eng::Image* img = nullptr;
  LoadUi([&](eng::Scene&, eng::GameObject* canvas) { img = AddQuarterImage(canvas); });
  for (const Case& c : cases) {
    // The same image is reused, so each pass sets the method, origin and amount again and nothing
    // carries over from the case before.
    img->fillMethod = c.method;
    img->fillOrigin = c.origin;
    img->fillAmount = 0.5f;
    Render();
    EXPECT_TRUE(ColorNear(PixelAtRef(c.drawn), kRed)) << c.name;
    EXPECT_TRUE(ColorNear(PixelAtRef(c.empty), kBackdrop)) << c.name;
  }
  img->fillMethod = eng::FillMethod::Radial360;
  img->fillAmount = 0.25f;
  img->fillOrigin = 0;
  Render();
  // Clockwise from the bottom the sweep goes left first. At a quarter it has covered the lower
  // left but not the upper left, which the half turn above did reach.
  EXPECT_TRUE(ColorNear(PixelAtRef({100, 500}), kRed)) << "a quarter turn: the lower-left quarter";
  EXPECT_TRUE(ColorNear(PixelAtRef({100, 70}), kBackdrop));
  img->fillAmount = 0.0f;
  Render();
  EXPECT_TRUE(ColorNear(PixelAtRef({270, 285}), kBackdrop));
}

TEST_F(DrawTest, FadeAmountFadesTheImageOut) {
  eng::Image* img = nullptr;
  auto material = eng::MakeMaterial("Portrait");
  LoadUi([&](eng::Scene&, eng::GameObject* canvas) {
    img = AddQuarterImage(canvas);
    img->material = material;
  });
  material->SetFloat(eng::kFadeAmount, 0.0f);
  Render();
  EXPECT_TRUE(ColorNear(Pixel(54, 57), kRed));
  // Only the material changes, not the image that holds it. The next Render has to notice this, or
  // the kept output would still show full red.
  material->SetFloat(eng::kFadeAmount, 0.5f);
  Render();
  // Half faded is an even blend of image and backdrop. The tolerance of 4/255 leaves room for
  // rounding in 8-bit blending.
  EXPECT_TRUE(ColorNear(Pixel(54, 57), eng::Lerp(kBackdrop, kRed, 0.5f), 4.0f / 255.0f));
  material->SetFloat(eng::kFadeAmount, 1.0f);
  Render();
  EXPECT_TRUE(ColorNear(Pixel(54, 57), kBackdrop)) << "fully faded draws nothing";
}

TEST_F(DrawTest, CanvasGroupsAndSortingOrderDecideWhatShows) {
  eng::CanvasGroup* group = nullptr;
  // Built by hand with its own camera, since two canvases with different sorting orders are
  // needed.
  LoadScene([&](eng::Scene& s) {
    auto* cam = s.CreateObject("Main Camera");
    cam->AddComponent<eng::Camera>()->backgroundColor = kBackdrop;
    auto* top = AddCanvas(s, 5);  // made first, drawn last
    AddBox(top, "gold", {0, 0}, {540, 570})->gameObject().AddComponent<eng::Image>()->color = kGold;
    auto* bottom = AddCanvas(s, 0);
    auto* red = AddBox(bottom, "red", {0, 0}, {1080, 570});
    red->gameObject().AddComponent<eng::Image>()->color = kRed;
    group = top->AddComponent<eng::CanvasGroup>();
  });
  Render();
  // Both boxes cover this pixel and the higher order wins. At x 160 the gold box, 108 pixels wide,
  // has ended, so red shows.
  EXPECT_TRUE(ColorNear(Pixel(54, 57), kGold));
  EXPECT_TRUE(ColorNear(Pixel(160, 57), kRed));
  // The group sits on the canvas object, so its alpha reaches the box beneath it and uncovers the
  // red one.
  group->alpha = 0.0f;
  Render();
  EXPECT_TRUE(ColorNear(Pixel(54, 57), kRed));
}

TEST_F(DrawTest, RoundedImageHasSoftCornersAnOutlineAndKeepsItsPicture) {
  eng::RoundedImage* panel = nullptr;
  LoadUi([&](eng::Scene&, eng::GameObject* canvas) {
    panel = AddBox(canvas, "panel", {100, 100}, {800, 600})->gameObject().AddComponent<eng::RoundedImage>();
    panel->color = kRed;
    panel->cornerRadius = 100;  // 20 px on screen
    panel->outlineColor = kGold;
    panel->outlineWidth = 20;  // 4 px on screen
  });
  Render();
  EXPECT_TRUE(ColorNear(PixelAtRef({500, 400}), kRed));
  // The top edge is at 100 and the outline is 20 units wide, so 108 is inside it.
  EXPECT_TRUE(ColorNear(PixelAtRef({500, 108}), kGold)) << "the outline runs inside the top edge";
  // The corner's circle is centred on (200, 200) with radius 100. This point is about 133 away, so
  // it is outside the shape although it is inside the rectangle.
  EXPECT_TRUE(ColorNear(PixelAtRef({106, 106}), kBackdrop)) << "the corner is cut round";
  EXPECT_EQ(panel->shapeBuilds(), 1);
  panel->color = Color::White();
  panel->outlineColor = kRed;
  Render();
  EXPECT_TRUE(ColorNear(PixelAtRef({500, 400}), Color::White()));
  EXPECT_EQ(panel->shapeBuilds(), 1) << "colours only tint the kept picture";
  // Size is part of the shape, unlike the colours, so the kept picture no longer fits and a second
  // one is built.
  panel->rectTransform()->sizeDelta = {600, 600};
  Render();
  EXPECT_EQ(panel->shapeBuilds(), 2);
}

TEST_F(DrawTest, TextDrawsInsideItsRectangleAndRedrawsOnlyWhenItChanges) {
  eng::Text* label = nullptr;
  LoadUi([&](eng::Scene&, eng::GameObject* canvas) {
    label = AddBox(canvas, "label", {140, 1040}, {800, 200})->gameObject().AddComponent<eng::Text>();
    label->text = "Merge 2048";
    label->fontSize = 120;
    label->color = Color::White();
  });
  Render();
  // Screen box of the label: x 28..188, y 208..248.
  auto countLit = [&](int x0, int y0, int x1, int y1) {
    int lit = 0;
    for (int y = y0; y < y1; ++y) {
      // The tolerance of 0.1 keeps faint edge pixels from counting as lit.
      for (int x = x0; x < x1; ++x) lit += !ColorNear(Pixel(x, y), kBackdrop, 0.1f);
    }
    return lit;
  };
  EXPECT_GT(countLit(28, 208, 188, 248), 150) << "glyphs inside the rectangle";
  // The 8 rows on either side of the label's box are left out, which gives letters and soft edges
  // some room.
  EXPECT_EQ(countLit(0, 0, 216, 200) + countLit(0, 256, 216, 456), 0) << "nothing above or below it";
  const int lit = countLit(0, 0, 216, 456);
  EXPECT_EQ(label->renders(), 1);

  label->color = Color(1, 1, 0, 0.5f);
  Render();
  EXPECT_EQ(label->renders(), 1) << "a colour change only tints";
  label->text = "Merge 2048 Merge";
  label->wrap = false;
  Render();
  // Text and wrap both changed before one Render, and together they cost a single new picture.
  EXPECT_EQ(label->renders(), 2);
  EXPECT_GT(countLit(0, 200, 216, 256), lit) << "a longer line lights more pixels";

  label->text = "";
  Render();
  EXPECT_EQ(countLit(0, 0, 216, 456), 0);
}

TEST_F(DrawTest, AClockRepaintedInPlaceDrawsWhatAFreshLabelDraws) {
  // Two labels side by side: the clock ticks through values of one width (its picture is repainted in
  // place), the other is made with the last value at once. Both with an outline, whose picture is kept too.
  eng::Text* clock = nullptr;
  eng::Text* fresh = nullptr;
  LoadUi([&](eng::Scene&, eng::GameObject* canvas) {
    // Loops over the addresses of the two pointers, so the body can both fill the pointer and tell
    // by its address which label it is making.
    for (auto** label : {&clock, &fresh}) {
      // 40 and 560 units are 8 and 112 pixels. Both are whole, so the two labels fall on the pixel
      // grid alike and can be compared exactly.
      const float x = label == &clock ? 40.0f : 560.0f;
      *label = AddBox(canvas, "label", {x, 1040}, {480, 200})->gameObject().AddComponent<eng::Text>();
      (*label)->fontSize = 110;
      (*label)->color = Color::White();
      (*label)->outlineWidth = 6;
      (*label)->outlineColor = Color::Black();
    }
    clock->text = "00:00";
    fresh->text = "";
  });
  for (const char* t : {"00:00", "01:23", "45:67", "89:01"}) {
    clock->text = t;
    Render();
  }
  fresh->text = "89:01";
  Render();
  // One picture for 00:00 and one for each of the three later values. Setting the same text again
  // before the first Render adds none.
  ASSERT_EQ(clock->renders(), 4);
  EXPECT_EQ(clock->renderedSize().x, fresh->renderedSize().x) << "tabular digits: one width";
  // Label boxes on screen: 96 px wide, from x 8 and x 112.
  int lit = 0;
  for (int y = 200; y < 260; ++y) {
    for (int x = 0; x < 104; ++x) {
      const Color a = Pixel(8 + x, y);
      const Color b = Pixel(112 + x, y);
      // Zero tolerance: a trace of an earlier digit left by the repaint would make the clock
      // differ from the fresh label.
      ASSERT_TRUE(ColorNear(a, b, 0.0f)) << "at " << x << "," << y;
      lit += !ColorNear(a, kBackdrop, 0.1f);
    }
  }
  // Guards against two blank labels, which would also match pixel for pixel.
  EXPECT_GT(lit, 200);
}

TEST_F(DrawTest, TextAlignsLeftAndRightAndWrapsToItsWidth) {
  eng::Text* label = nullptr;
  LoadUi([&](eng::Scene&, eng::GameObject* canvas) {
    label = AddBox(canvas, "label", {0, 1000}, {1080, 400})->gameObject().AddComponent<eng::Text>();
    label->text = "Hi";
    label->fontSize = 100;
    label->color = Color::White();
  });
  auto litColumns = [&](int x0, int x1) {
    int lit = 0;
    for (int x = x0; x < x1; ++x) {
      // Rows 200 to 279 are the label's box, 1000 to 1400 units, on screen.
      for (int y = 200; y < 280; ++y) lit += !ColorNear(Pixel(x, y), kBackdrop, 0.1f);
    }
    return lit;
  };
  label->alignment = eng::TextAnchor::MiddleLeft;
  Render();
  // The label spans the full width, so a short word set to one side leaves the 40-pixel band on
  // the other side empty.
  EXPECT_GT(litColumns(0, 40), 0);
  EXPECT_EQ(litColumns(176, 216), 0);
  label->alignment = eng::TextAnchor::MiddleRight;
  Render();
  EXPECT_EQ(litColumns(0, 40), 0);
  EXPECT_GT(litColumns(176, 216), 0);

  label->alignment = eng::TextAnchor::MiddleCenter;
  label->text = "one two three four five six seven";
  Render();
  // Despite its name this holds the height of the wrapped text, several lines, which the single
  // line below must undercut.
  const float oneLine = label->renderedSize().y;
  // The extra unit allows for sizes being rounded to whole pixels and turned back into units.
  EXPECT_LE(label->renderedSize().x, 1080.0f + 1.0f) << "wrapped to the rectangle";
  label->wrap = false;
  Render();
  EXPECT_GT(label->renderedSize().x, 1080.0f);
  EXPECT_LT(label->renderedSize().y, oneLine) << "wrapping made more than one line";
}

TEST_F(DrawTest, OneLineLabelsShrinkToTheirRectangleInsteadOfWrapping) {
  eng::Text* label = nullptr;
  LoadUi([&](eng::Scene&, eng::GameObject* canvas) {
    label = AddBox(canvas, "label", {200, 1000}, {650, 250})->gameObject().AddComponent<eng::Text>();
    label->fontSize = 270;
    label->outlineWidth = 30;
    label->color = Color::White();
    label->ShrinkToFitOneLine();
  });
  label->text = "7";
  Render();
  // One digit fits without shrinking, so its height serves as the full-size line height the longer
  // values are measured against.
  const Vec2 full = label->renderedSize();
  label->wrap = true;  // the size stays the same whether or not it could wrap
  Render();
  EXPECT_FLOAT_EQ(label->renderedSize().y, full.y) << "a value that fits keeps its size";
  label->wrap = false;

  // Lengths from just too wide to far too wide, with and without commas, so the fit does not
  // depend on there being places to break.
  for (const char* value : {"12,345", "2,147,483,647", "2147483647"}) {
    SCOPED_TRACE(value);
    label->text = value;
    Render();
    const Vec2 size = label->renderedSize();
    EXPECT_LE(size.x, 650.0f + 1.0f) << "the outline included, it fits the width";
    EXPECT_LE(size.y, full.y + 1.0f);
    // At the full width of 650 the height has to stay under 260. Text broken into several lines
    // would be too tall for its width.
    EXPECT_LT(size.y, size.x / 2.5f) << "one line, not several";
  }
}

// A label that shrinks to fit is measured at many sizes, in any order, through fonts resized in place:
// whatever was measured before, a size measures and draws as it does on a thread that never measured another.
TEST(TextSizesTest, SizesMeasuredBeforeChangeNothingMeasuredOrDrawnAfter) {
  struct Taken {
    // Empty when measuring gives no size, which is why the test checks for a value before it
    // compares.
    std::optional<std::pair<int, int>> size;
    eng::text::TextImage image;
  };
  // Measures and draws on the thread that calls it, so whatever that thread's fonts were used for
  // before can affect the result.
  const auto take = [](int px, bool bold, int outline) {
    eng::text::TextStyle style;
    style.pixelSize = px;
    style.bold = bold;
    style.outlinePx = outline;
    style.wrapWidthPx = 9 * px;                                    // wraps at every size
    const std::string words = "Drop and merge, 3 \"Merge\" 合体";  // the last two from another font
    Taken t;
    t.size = eng::text::Measure(words, style);
    eng::text::Render(words, style, t.image);
    return t;
  };
  struct Case {
    int px;
    bool bold;
    int outline;
  };
  const Case cases[] = {{9, false, 0}, {17, true, 2}, {30, true, 0}, {30, false, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.px << " px, bold " << c.bold << ", outline " << c.outline);
    Taken fresh, after;
    // Each take gets a thread of its own, joined at once, so nothing runs in parallel. The point
    // is a thread that has not measured any size yet.
    std::thread([&] { fresh = take(c.px, c.bold, c.outline); }).join();
    std::thread([&] {
      eng::text::TextStyle other;
      other.bold = c.bold;
      other.outlinePx = c.outline;
      // Goes through 14 sizes from 44 down to 5 in steps of 3. They include 17 but neither 9 nor
      // 30, so the cases cover both a size seen before and sizes that are new to the thread.
      for (int px = 44; px >= 5; px -= 3) {
        other.pixelSize = px;
        (void)eng::text::Measure("Drop and merge 合体", other);
      }
      after = take(c.px, c.bold, c.outline);
    }).join();
    // Two missing sizes would compare equal, so a value is required first.
    ASSERT_TRUE(fresh.size.has_value());
    EXPECT_EQ(after.size, fresh.size);
    EXPECT_EQ(after.image.width, fresh.image.width);
    EXPECT_EQ(after.image.height, fresh.image.height);
    // Compared with == inside EXPECT_TRUE, so a mismatch does not print whole pixel buffers.
    EXPECT_TRUE(after.image.fill == fresh.image.fill) << "the letters";
    EXPECT_TRUE(after.image.outline == fresh.image.outline) << "the outline";
  }
}

}  // namespace
