/*
 * Builds buttons, sliders and labels as small trees of objects under a given parent. The helpers
 * create an object with a RectTransform, place it and give it a rounded background; the builders
 * add the children and the controlling component, then return that component. A slider's tree is
 * laid out so that the anchors the Slider writes put fill and handle in step.
 */
#include "engine/ui/Widgets.hpp"

#include "engine/core/Scene.hpp"
#include "engine/ui/RectTransform.hpp"

namespace eng::ui {

namespace {

RectTransform* Child(GameObject* parent, std::string name) {
  GameObject* go = parent->scene().CreateObject(std::move(name), parent);
  return go->AddComponent<RectTransform>();
}

// Relies on the default anchors and pivot, all at 0.5, which make anchoredPosition the offset
// between the two centres.
RectTransform* Centred(GameObject* parent, std::string name, Vec2 centre, Vec2 size) {
  RectTransform* rt = Child(parent, std::move(name));
  rt->anchoredPosition = centre;
  rt->sizeDelta = size;
  return rt;
}

RoundedImage* Pill(RectTransform* rt, Color color, Color outline, float outlineWidth) {
  auto* img = rt->gameObject().AddComponent<RoundedImage>();
  img->color = color;
  img->cornerRadius = 999.0f;
  img->outlineColor = outline;
  img->outlineWidth = outlineWidth;
  return img;
}

}  // namespace

Button* BuildButton(GameObject* parent, std::string name, std::string label, Vec2 centre, Vec2 size,
                    const ButtonStyle& style) {
  RectTransform* rt = Centred(parent, std::move(name), centre, size);
  auto* bg = Pill(rt, style.color, style.outline, style.outlineWidth);
  bg->cornerRadius = style.cornerRadius;
  // With y up, the negative offset drops the shadow below the button.
  if (style.shadow) {
    bg->shadowColor = Color(0.0f, 0.0f, 0.0f, 0.35f);
    bg->shadowOffset = {0.0f, -10.0f};
    bg->shadowSoftness = 16.0f;
  }
  auto* button = rt->gameObject().AddComponent<Button>();
  button->targetGraphic = bg;
  RectTransform* lr = Child(&rt->gameObject(), "Label");
  // A 400 x 120 button leaves its label 352 x 104.
  lr->Stretch({24.0f, 8.0f}, {24.0f, 8.0f});
  auto* text = lr->gameObject().AddComponent<Text>();
  text->text = std::move(label);
  text->fontSize = style.fontSize;
  text->bold = style.bold;
  text->color = style.labelColor;
  text->outlineColor = style.labelOutline;
  // A fully transparent outline gets zero width, so Text makes no outline picture and best fit
  // reserves no room for one.
  text->outlineWidth = style.labelOutline.a > 0.0f ? 4.0f : 0.0f;
  text->bestFit = true;
  // Long labels shrink to half the style's size at the least: 64 goes down to 32.
  text->minFontSize = style.fontSize * 0.5f;
  return button;
}

Slider* BuildSlider(GameObject* parent, std::string name, Vec2 centre, float width, float minValue, float maxValue,
                    const SliderStyle& style) {
  // The slider's own rectangle is as tall as the handle, so the whole strip takes presses.
  RectTransform* rt = Centred(parent, std::move(name), centre, {width, style.handleSize});
  GameObject* root = &rt->gameObject();
  root->AddComponent<Image>()->color = Color::Clear();  // takes presses anywhere on the strip, draws nothing

  RectTransform* bgRect = Child(root, "Background");
  bgRect->SetAnchors({0.0f, 0.5f}, {1.0f, 0.5f});
  bgRect->sizeDelta = {0.0f, style.trackHeight};
  Pill(bgRect, style.track, style.trackOutline, 4.0f);

  // The fill runs from the track's left end to the handle's centre (hidden under the handle at zero).
  RectTransform* fillArea = Child(root, "Fill Area");
  fillArea->SetAnchors({0.0f, 0.5f}, {1.0f, 0.5f});
  // With width 600 and a handle of 84 this is 516 wide, the same span as the handle's slide area
  // below, so one anchor fraction means the same x in both.
  fillArea->sizeDelta = {-style.handleSize, style.trackHeight};
  RectTransform* fill = Child(&fillArea->gameObject(), "Fill");
  fill->SetAnchors({0.0f, 0.0f}, {0.0f, 1.0f});
  // The width adds to the anchors' span, half on each side: at zero the fill covers 0..84, just
  // where the handle sits. The height leaves 5 units of track showing above and below.
  fill->sizeDelta = {style.handleSize, -10.0f};
  Pill(fill, style.fill, Color::Clear(), 0.0f);

  // Inset by half the handle so it stays on the track at both ends.
  RectTransform* slideArea = Child(root, "Handle Slide Area");
  // As the handle's parent, this is the track the Slider measures the pointer against: 516 units
  // in the example above, not 600.
  slideArea->Stretch({style.handleSize * 0.5f, 0.0f}, {style.handleSize * 0.5f, 0.0f});
  RectTransform* handle = Child(&slideArea->gameObject(), "Handle");
  // The Slider rewrites only the x anchors, so the y anchors set here keep the handle centred on
  // the strip.
  handle->SetAnchors({0.0f, 0.5f}, {0.0f, 0.5f});
  handle->sizeDelta = {style.handleSize, style.handleSize};
  auto* knob = Pill(handle, style.handle, style.handleOutline, 6.0f);
  knob->shadowColor = Color(0.0f, 0.0f, 0.0f, 0.35f);
  knob->shadowOffset = {0.0f, -6.0f};
  knob->shadowSoftness = 10.0f;

  auto* slider = root->AddComponent<Slider>();
  slider->fillRect = fill;
  slider->handleRect = handle;
  slider->minValue = minValue;
  slider->maxValue = maxValue;
  // Comes after the bounds and rectangles are set: the value is clamped to those bounds, and the
  // call moves fill and handle to the start without notifying listeners.
  slider->SetValueWithoutNotify(minValue);
  return slider;
}

Text* BuildLabel(GameObject* parent, std::string name, std::string text, Vec2 centre, Vec2 size, float fontSize,
                 Color color, bool bold) {
  RectTransform* rt = Centred(parent, std::move(name), centre, size);
  auto* label = rt->gameObject().AddComponent<Text>();
  label->text = std::move(text);
  label->fontSize = fontSize;
  label->color = color;
  label->bold = bold;
  // Keeps a plain label from taking presses meant for what lies beneath it.
  label->raycastTarget = false;
  return label;
}

}  // namespace eng::ui
