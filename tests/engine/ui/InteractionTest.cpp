/*
 * Runs interface objects frame by frame and checks how they answer: a test builds a small scene,
 * injects pointer events or lets time pass, then reads counters, values or rectangles. The pointer
 * helpers inject one event and run one frame, so its effect can be checked straight after the
 * call. Listeners write into locals of the test, which ties a click or a slider change to the step
 * that caused it. The later tests use no pointer and step time alone, following floating numbers
 * through display and reuse, and tweens to their ends.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/tween/TweenSystem.hpp"
#include "engine/ui/UiFixture.hpp"

namespace {

using eng::Vec2;

// Splits a tap into separate calls, so that a test can look at the button or drag between down and
// up. Points are in reference units with y counted from the top.
class InteractionTest : public test::UiFixture {
 protected:
  // A 400 x 200 button centred at (540, 1140).
  eng::Button* AddButton(eng::GameObject* canvas, const std::string& name, int* clicks) {
    // AddBox measures from the parent's top-left corner, so the centre given above holds only
    // under a full-size canvas; a caller with another parent has to move the button afterwards.
    auto* rt = AddBox(canvas, name, {340, 1040}, {400, 200});
    rt->gameObject().AddComponent<eng::Image>();
    auto* b = rt->gameObject().AddComponent<eng::Button>();
    b->AddListener([clicks] { ++*clicks; });
    return b;
  }
  void Press(Vec2 ref) {
    eng::InputSystem::Get().InjectPointerDown(Screen(ref));
    Step();
  }
  void MoveTo(Vec2 ref) {
    eng::InputSystem::Get().InjectPointerMove(Screen(ref));
    Step();
  }
  void Release() {
    eng::InputSystem::Get().InjectPointerUp();
    Step();
  }
};

// Both ends of the gesture must land on the button, which covers y 1040 to 1240; 1600 is well
// below it. The count stays at 1 through three failed attempts, so an extra click shows at its own
// step.
TEST_F(InteractionTest, ButtonClicksOnReleaseOverIt) {
  int clicks = 0;
  eng::Button* button = nullptr;
  LoadUi([&](eng::Scene&, eng::GameObject* canvas) { button = AddButton(canvas, "Play", &clicks); });

  Press({540, 1140});
  EXPECT_EQ(clicks, 0) << "a press alone does not click";
  EXPECT_TRUE(button->isPressed());
  Release();
  EXPECT_EQ(clicks, 1);

  Press({540, 1140});
  MoveTo({540, 1600});
  EXPECT_FALSE(button->isPressed()) << "dragged off, it no longer looks pressed";
  Release();
  EXPECT_EQ(clicks, 1) << "released outside: no click";

  Press({540, 1600});
  MoveTo({540, 1140});
  Release();
  EXPECT_EQ(clicks, 1) << "a press that began elsewhere does not click";

  button->interactable = false;
  Tap({540, 1140});
  EXPECT_FALSE(button->Click());
  EXPECT_EQ(clicks, 1) << "not interactable";
  button->interactable = true;
  EXPECT_TRUE(button->Click());
  EXPECT_EQ(clicks, 2);
}

// Both events go in before the single Step. Code that looked only at the pointer's state once per
// frame would find it up and miss the click.
TEST_F(InteractionTest, PressAndReleaseInOneFrameStillClick) {
  int clicks = 0;
  LoadUi([&](eng::Scene&, eng::GameObject* canvas) { AddButton(canvas, "Play", &clicks); });
  auto& input = eng::InputSystem::Get();
  input.InjectPointerDown(Screen({540, 1140}));
  input.InjectPointerUp();
  Step();
  EXPECT_EQ(clicks, 1);
}

// A counter per button shows which one took the tap. Sorting order decides between canvases, and
// the overlay is created first so that creation order alone would give the wrong winner.
TEST_F(InteractionTest, TheTopMostTargetTakesThePress) {
  int under = 0, over = 0, child = 0;
  eng::GameObject* overlay = nullptr;
  eng::CanvasGroup* lock = nullptr;
  LoadScene([&](eng::Scene& s) {
    s.CreateObject("Main Camera")->AddComponent<eng::Camera>();
    overlay = AddCanvas(s, 10);  // made first, sorted on top
    AddButton(overlay, "over", &over);
    lock = overlay->AddComponent<eng::CanvasGroup>();
    auto* base = AddCanvas(s, 0);
    AddButton(base, "under", &under);
    // A later sibling covers the earlier one on the same canvas.
    auto* label = AddBox(base, "label", {440, 1100}, {200, 80});
    label->gameObject().AddComponent<eng::Text>()->text = "child";
    auto* inner = AddButton(&label->gameObject(), "inner", &child);
    auto* innerRect = inner->GetComponent<eng::RectTransform>();
    // Zero offset and a 10 x 10 size put this button in the label's top-left corner, x 440 to 450,
    // so the tap at x 540 hits the label but misses the button.
    innerRect->anchoredPosition = {0, 0};
    innerRect->sizeDelta = {10, 10};
  });
  Tap({540, 1140});
  EXPECT_EQ(over, 1);
  EXPECT_EQ(under, 0);
  EXPECT_TRUE(eng::EventSystem::IsPointerOverUI(Screen({540, 1140})));
  EXPECT_FALSE(eng::EventSystem::IsPointerOverUI(Screen({50, 50})));

  lock->blocksRaycasts = false;
  // x 400 lies inside the lower button (340 to 740) but left of the label (440 to 640), so the
  // label cannot take this tap.
  Tap({400, 1140});
  EXPECT_EQ(under, 1) << "a group that lets rays through reveals the canvas below";
  Tap({540, 1140});
  EXPECT_EQ(under, 1) << "the label on top of the button takes the press";
  EXPECT_EQ(child, 0);

  overlay->SetActive(false);
  Tap({400, 1140});
  EXPECT_EQ(under, 2);
}

TEST_F(InteractionTest, SliderFollowsTheDragAndReportsEveryChange) {
  eng::Slider* slider = nullptr;
  eng::RectTransform* fill = nullptr;
  eng::RectTransform* handle = nullptr;
  LoadUi([&](eng::Scene&, eng::GameObject* canvas) {
    // Track from x 140 to 940 at y 1140.
    auto* root = AddBox(canvas, "FrictionSlider", {140, 1110}, {800, 60});
    root->gameObject().AddComponent<eng::Image>();
    // Both areas stretch over the whole track, so an anchor x from 0 to 1 is a position along it.
    // Fill has no width of its own: its width comes entirely from anchorMax.x.
    auto* fillArea = AddRect(&root->gameObject(), "Fill Area", {0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {});
    fill = AddRect(&fillArea->gameObject(), "Fill", {0, 0}, {0, 1}, {0.5f, 0.5f}, {}, {0, 0});
    fill->gameObject().AddComponent<eng::Image>();
    auto* slideArea = AddRect(&root->gameObject(), "Handle Slide Area", {0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {});
    handle = AddRect(&slideArea->gameObject(), "Handle", {0, 0}, {0, 1}, {0.5f, 0.5f}, {}, {60, 0});
    handle->gameObject().AddComponent<eng::Image>();
    slider = root->gameObject().AddComponent<eng::Slider>();
    slider->fillRect = fill;
    slider->handleRect = handle;
    slider->minValue = 0;
    slider->maxValue = 2;
  });
  std::vector<float> heard;
  slider->AddListener([&](float v) { heard.push_back(v); });

  Press({340, 1140});  // a quarter along the track
  // The 800 unit track starts at x 140 and stands for 0 to 2, so x 340 gives 200 / 800 * 2 = 0.5,
  // and x 740 gives 1.5.
  EXPECT_NEAR(slider->value(), 0.5f, 0.02f);
  MoveTo({740, 1140});
  EXPECT_NEAR(slider->value(), 1.5f, 0.02f);
  MoveTo({2000, 1140});
  EXPECT_FLOAT_EQ(slider->value(), 2.0f) << "clamped at the end";
  Release();
  ASSERT_EQ(heard.size(), 3u);
  EXPECT_FLOAT_EQ(heard.back(), 2.0f);
  EXPECT_FLOAT_EQ(fill->anchorMax.x, 1.0f);

  slider->SetValue(0.5f);
  EXPECT_FLOAT_EQ(fill->anchorMax.x, 0.25f);
  EXPECT_FLOAT_EQ(handle->anchorMin.x, 0.25f);
  EXPECT_EQ(heard.size(), 4u);
  slider->SetValue(0.5f);
  EXPECT_EQ(heard.size(), 4u) << "no change, no call";

  // Taking the handle a little off its centre does not make it jump.
  Press({350, 1140});
  EXPECT_FLOAT_EQ(slider->value(), 0.5f);
  // The handle's centre is at 140 + 0.25 * 800 = 340, so the press at 350 holds it 10 units off.
  // At 550 the centre is 540, exactly 1.0; without the offset the value would be 1.025, outside
  // the tolerance.
  MoveTo({550, 1140});
  EXPECT_NEAR(slider->value(), 1.0f, 0.02f);
  Release();
}

TEST_F(InteractionTest, FloatingNumbersRiseFadeAndGo) {
  eng::RectTransform* anchor = nullptr;
  eng::FloatingNumberTemplate* look = nullptr;
  LoadUi([&](eng::Scene& s, eng::GameObject* canvas) {
    anchor = AddBox(canvas, "bas", {490, 1090}, {100, 100});  // centred on (540, 1140)
    look = s.CreateObject("GoldAdd")->AddComponent<eng::FloatingNumberTemplate>();
  });
  eng::GameObject* number = eng::FloatingNumbers::Spawn(*look, anchor, {0, 50}, "+3");
  ASSERT_NE(number, nullptr);
  // Tells a number that was hidden from one that was destroyed: it must still be alive when its
  // time is up, because the next Spawn takes the same object again.
  eng::Weak<eng::GameObject> alive(number);
  auto* label = number->GetComponent<eng::Text>();
  EXPECT_EQ(label->text, "+3");
  EXPECT_FALSE(label->raycastTarget);
  auto centreY = [&] {
    const eng::Rect r = number->GetComponent<eng::RectTransform>()->ReferenceRect();
    return r.y + r.height * 0.5f;
  };
  EXPECT_NEAR(centreY(), 1140 + 50, 1.0f);
  Step(38);  // half its life
  EXPECT_GT(centreY(), 1140 + 50 + 60);
  EXPECT_GT(label->color.a, 0.9f);
  anchor->anchoredPosition.x += 100;  // it follows its anchor
  Step(30);
  EXPECT_NEAR(number->GetComponent<eng::RectTransform>()->ReferenceRect().x +
                  number->GetComponent<eng::RectTransform>()->ReferenceRect().width * 0.5f,
              640, 1.0f);
  EXPECT_LT(label->color.a, 0.5f);
  Step(10);
  ASSERT_TRUE(alive);
  EXPECT_FALSE(number->activeSelf()) << "put away after its second";

  // The next number on that canvas is the one put away, shown afresh over everything else there.
  AddBox(anchor->gameObject().parent(), "later", {0, 0}, {10, 10});
  // The box added just before is now the last child, so the reused number must move to the end of
  // the list to be drawn above it. Its text, position and alpha have to start over as well.
  eng::GameObject* again = eng::FloatingNumbers::Spawn(*look, anchor, {0, 50}, "+7");
  ASSERT_EQ(again, number);
  EXPECT_TRUE(again->activeSelf());
  EXPECT_EQ(label->text, "+7");
  EXPECT_EQ(again->parent()->children().back(), again);
  EXPECT_NEAR(centreY(), 1140 + 50, 1.0f);
  EXPECT_GT(label->color.a, 0.9f);
  eng::GameObject* second = eng::FloatingNumbers::Spawn(*look, anchor, {0, 50}, "+8");
  EXPECT_NE(second, again) << "a number still showing is not taken";
}

TEST_F(InteractionTest, ANumberShownOnePerAnchorPutsAwayOnlyItsOwnLooksOnThatAnchor) {
  eng::RectTransform* left = nullptr;
  eng::RectTransform* right = nullptr;
  eng::FloatingNumberTemplate* combo = nullptr;
  eng::FloatingNumberTemplate* gold = nullptr;
  LoadUi([&](eng::Scene& s, eng::GameObject* canvas) {
    left = AddBox(canvas, "left", {100, 1090}, {100, 100});
    right = AddBox(canvas, "right", {800, 1090}, {100, 100});
    combo = s.CreateObject("Combo")->AddComponent<eng::FloatingNumberTemplate>();
    combo->onePerAnchor = true;
    gold = s.CreateObject("Gold")->AddComponent<eng::FloatingNumberTemplate>();
  });
  eng::GameObject* first = eng::FloatingNumbers::Spawn(*combo, left, {}, "2");
  eng::GameObject* elsewhere = eng::FloatingNumbers::Spawn(*combo, right, {}, "2");
  eng::GameObject* other = eng::FloatingNumbers::Spawn(*gold, left, {}, "+1");
  Step(5);
  eng::GameObject* next = eng::FloatingNumbers::Spawn(*combo, left, {}, "3");
  // Collects the texts of the numbers still showing on the left anchor, in child order. Comparing
  // texts keeps the check valid even if the new number reuses the object that was just put away.
  std::vector<std::string> onLeft;
  for (eng::GameObject* g : first->parent()->children()) {
    const auto* n = g->GetComponent<eng::FloatingNumber>();
    if (g->activeSelf() && n && n->anchor.get() == left) onLeft.push_back(g->GetComponent<eng::Text>()->text);
  }
  EXPECT_EQ(onLeft, (std::vector<std::string>{"+1", "3"})) << "the older combo number there is put away";
  EXPECT_TRUE(next->activeSelf());
  EXPECT_TRUE(elsewhere->activeSelf()) << "another anchor's";
  EXPECT_TRUE(other->activeSelf()) << "another look's";
}

}  // namespace

namespace {

class UiTweenTest : public test::UiFixture {};

TEST_F(UiTweenTest, InterfaceValuesTweenToTheirEnds) {
  // The fixture sets up input and events but not tweens, so this test installs them before
  // starting any.
  eng::InstallTweens(*engine);
  eng::RectTransform* rt = nullptr;
  eng::Image* image = nullptr;
  auto material = eng::MakeMaterial("Portrait");
  material->SetFloat(eng::kFadeAmount, 1.0f);
  LoadUi([&](eng::Scene&, eng::GameObject* canvas) {
    rt = AddBox(canvas, "Title", {0, 0}, {100, 100});
    image = rt->gameObject().AddComponent<eng::Image>();
  });
  eng::Tweens::AnchorPosY(*rt, -416.7907f, 0.2f);
  eng::Tweens::Fade(*image, 0.0f, 0.2f);
  eng::Tweens::MaterialFloat(material, std::string(eng::kFadeAmount), 0.0f, 0.2f);
  auto colour = eng::Tweens::ColorTo(*image, eng::Color(0, 0, 1, 1), 0.2f);
  Step(8);
  EXPECT_GT(image->color.b, 0.0f);
  // Killing by target leaves the other two running: the position tween belongs to the rectangle
  // and the fade amount to the material, so both still reach their end values below while the
  // image's colour stays frozen.
  EXPECT_EQ(eng::Tweens::KillTweensOf(image), 2) << "the fade and the colour target the image";
  const float blueWhenKilled = image->color.b;
  Step(20);
  EXPECT_FLOAT_EQ(rt->anchoredPosition.y, -416.7907f);
  EXPECT_FLOAT_EQ(material->GetFloat(eng::kFadeAmount), 0.0f);
  EXPECT_FLOAT_EQ(image->color.b, blueWhenKilled);
  EXPECT_FALSE(colour.IsActive());
}

}  // namespace
