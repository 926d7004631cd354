#pragma once
// An offscreen 216 x 456 output (the reference area at a fifth of its size) with a main camera, input and the
// event system, and helpers to lay out interface objects.

#include <string>

#include "engine/input/Input.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/PixelProbe.hpp"
#include "engine/ui/Ui.hpp"

namespace test {

inline const eng::Color kBackdrop = eng::Color::Hex(0x203040);

class UiFixture : public RenderFixture {
 protected:
  void SetUp() override {
    width = 216;
    height = 456;
    RenderFixture::SetUp();
    eng::InstallInput(*engine, false);
    eng::InstallEventSystem(*engine);
  }

  // A scene with a main camera and one canvas; `build` adds to the canvas.
  eng::GameObject* LoadUi(const std::function<void(eng::Scene&, eng::GameObject* canvas)>& build) {
    eng::GameObject* canvasObject = nullptr;
    LoadScene([&](eng::Scene& s) {
      auto* cam = s.CreateObject("Main Camera");
      cam->SetTag("MainCamera");
      cam->AddComponent<eng::Camera>()->backgroundColor = kBackdrop;
      canvasObject = AddCanvas(s, 0);
      build(s, canvasObject);
    });
    return canvasObject;
  }

  static eng::GameObject* AddCanvas(eng::Scene& s, int order) {
    auto* go = s.CreateObject("Canvas");
    go->AddComponent<eng::Canvas>()->sortingOrder = order;
    go->AddComponent<eng::RectTransform>()->Stretch();
    return go;
  }

  static eng::RectTransform* AddRect(eng::GameObject* parent, const std::string& name, eng::Vec2 anchorMin,
                                     eng::Vec2 anchorMax, eng::Vec2 pivot, eng::Vec2 pos, eng::Vec2 size) {
    auto* go = parent->scene().CreateObject(name, parent);
    auto* rt = go->AddComponent<eng::RectTransform>();
    rt->anchorMin = anchorMin;
    rt->anchorMax = anchorMax;
    rt->pivot = pivot;
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return rt;
  }

  // A rectangle given by its top-left corner in reference units (origin top left, as input files use).
  static eng::RectTransform* AddBox(eng::GameObject* parent, const std::string& name, eng::Vec2 topLeft,
                                    eng::Vec2 size) {
    return AddRect(parent, name, {0, 1}, {0, 1}, {0, 1}, {topLeft.x, -topLeft.y}, size);
  }

  static eng::Vec2 Screen(eng::Vec2 ref) { return eng::ui::ReferenceToScreen(ref); }

  eng::Color PixelAtRef(eng::Vec2 ref) {
    const eng::Vec2 p = Screen(ref);
    return Pixel(static_cast<int>(p.x), static_cast<int>(p.y));
  }

  void Tap(eng::Vec2 ref) {
    auto& input = eng::InputSystem::Get();
    input.InjectPointerDown(Screen(ref));
    Step();
    input.InjectPointerUp();
    Step();
  }
};

}  // namespace test
