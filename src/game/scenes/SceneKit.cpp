#include "game/scenes/SceneKit.hpp"

#include <algorithm>

#include "game/art/BoardArt.hpp"
#include "game/art/Palette.hpp"
#include "game/ui/Button_Text_Image.hpp"
#include "game/ui/MuteToggle.hpp"
#include "game/ui/PanelKeys.hpp"
#include "game/ui/Popup.hpp"

namespace mergeduel::kit {

eng::GameObject* Canvas(eng::Scene& scene, const std::string& name, int sortingOrder) {
  eng::GameObject* g = scene.CreateObject(name);
  g->AddComponent<eng::Canvas>()->sortingOrder = sortingOrder;
  g->AddComponent<eng::RectTransform>()->Stretch();
  return g;
}

eng::RectTransform* Rect(eng::Scene& scene, eng::GameObject* parent, const std::string& name, eng::Vec2 anchor,
                         eng::Vec2 pos, eng::Vec2 size) {
  eng::GameObject* g = scene.CreateObject(name, parent);
  auto* r = g->AddComponent<eng::RectTransform>();
  r->anchorMin = anchor;
  r->anchorMax = anchor;
  r->pivot = anchor;
  r->anchoredPosition = pos;
  r->sizeDelta = size;
  return r;
}

eng::RectTransform* Fill(eng::Scene& scene, eng::GameObject* parent, const std::string& name) {
  eng::GameObject* g = scene.CreateObject(name, parent);
  auto* r = g->AddComponent<eng::RectTransform>();
  r->Stretch();
  return r;
}

eng::Text* Label(eng::Scene& scene, eng::GameObject* parent, const std::string& name, eng::Vec2 anchor, eng::Vec2 pos,
                 eng::Vec2 size, const std::string& text, float fontSize, eng::Color color, bool bold) {
  eng::RectTransform* r = Rect(scene, parent, name, anchor, pos, size);
  auto* t = r->gameObject().AddComponent<eng::Text>();
  t->text = text;
  t->fontSize = fontSize;
  t->color = color;
  t->bold = bold;
  t->raycastTarget = false;
  return t;
}

eng::Text* Number(eng::Scene& scene, eng::GameObject* parent, const std::string& name, eng::Vec2 anchor, eng::Vec2 pos,
                  eng::Vec2 size, float fontSize, eng::Color color) {
  eng::Text* t = Label(scene, parent, name, anchor, pos, size, "0", fontSize, color);
  t->ShrinkToFitOneLine();
  return t;
}

eng::Image* Picture(eng::Scene& scene, eng::GameObject* parent, const std::string& name, eng::Vec2 anchor,
                    eng::Vec2 pos, float size, std::shared_ptr<eng::Sprite> sprite) {
  eng::RectTransform* r = Rect(scene, parent, name, anchor, pos, {size, size});
  auto* img = r->gameObject().AddComponent<eng::Image>();
  img->sprite = std::move(sprite);
  img->preserveAspect = true;
  img->raycastTarget = false;
  return img;
}

eng::RoundedImage* Panel(eng::Scene& scene, eng::GameObject* parent, const std::string& name, eng::Vec2 anchor,
                         eng::Vec2 pos, eng::Vec2 size, eng::Color fill, float radius) {
  eng::RectTransform* r = Rect(scene, parent, name, anchor, pos, size);
  auto* img = r->gameObject().AddComponent<eng::RoundedImage>();
  img->color = fill;
  img->cornerRadius = radius;
  img->outlineColor = kInk.WithAlpha(0.85f);
  img->outlineWidth = 6.0f;
  img->shadowColor = eng::Color(0.0f, 0.0f, 0.0f, 0.28f);
  return img;
}

eng::Button* TextButton(eng::Scene& scene, eng::GameObject* parent, const std::string& name, eng::Vec2 anchor,
                        eng::Vec2 pos, eng::Vec2 size, const std::string& caption, eng::Color fill,
                        std::function<void()> onClick, float fontSize) {
  eng::RoundedImage* img = Panel(scene, parent, name, anchor, pos, size, fill, size.y * 0.35f);
  auto* button = img->gameObject().AddComponent<eng::Button>();
  if (onClick) button->AddListener(std::move(onClick));
  eng::Text* label = Label(scene, &img->gameObject(), "Label", {0.5f, 0.5f}, {0, 0}, size, caption, fontSize, kCream);
  label->outlineColor = kInk.WithAlpha(0.9f);
  label->outlineWidth = 4.0f;
  label->ShrinkToFitOneLine();  // a caption never breaks; prices and "Select" keep to their button
  ButtonLook(button, img, label);
  return button;
}

Button_Text_Image* ButtonLook(eng::Button* button, eng::RoundedImage* outline, eng::Text* caption) {
  auto* look = button->gameObject().AddComponent<Button_Text_Image>();
  look->button = button;
  look->Outline = outline;
  look->text = caption;
  look->Color32s = {Rgba8::Hex(0x2A2138, 217), Rgba8::Hex(0xFFFFFF)};
  outline->outlineColor = look->Color32s[0].ToColor();
  return look;
}

eng::Button* MuteControl(eng::Scene& scene, eng::GameObject* parent, eng::Vec2 anchor, eng::Vec2 pos, eng::Vec2 size) {
  eng::Button* button = TextButton(scene, parent, "MuteButton", anchor, pos, size, "", kCalm, nullptr);
  eng::GameObject* g = &button->gameObject();
  const float icon = std::min(size.y * 0.7f, size.x * 0.6f);
  auto* toggle = g->AddComponent<MuteToggle>();
  toggle->Icon = Picture(scene, g, "MuteIcon", {0.0f, 0.5f}, {size.x * 0.08f, 0}, icon, nullptr);
  eng::Text* key = Label(scene, g, "MuteKey", {1.0f, 0.5f}, {-size.x * 0.06f, 0}, {size.x * 0.3f, size.y * 0.6f}, "M",
                         std::min(size.y * 0.36f, size.x * 0.3f), kCream);
  key->outlineColor = kInk.WithAlpha(0.9f);
  key->outlineWidth = 3.0f;
  toggle->Fill = g->GetComponent<eng::RoundedImage>();
  toggle->OnSprite = board::Speaker(true);
  toggle->OffSprite = board::Speaker(false);
  toggle->OnColor = kCalm;
  toggle->OffColor = kInk.WithAlpha(0.6f);
  return button;
}

eng::GameObject* PopupRoot(eng::Scene& scene) {
  eng::GameObject* canvas = Canvas(scene, "PopupCanvas", 10);
  eng::GameObject* navigator = &Fill(scene, canvas, "Popup")->gameObject();
  navigator->AddComponent<Popup>();
  navigator->AddComponent<PanelKeys>();
  eng::GameObject* root = &Fill(scene, navigator, "Main_Popup")->gameObject();
  eng::RectTransform* backdrop = Fill(scene, root, "Main_Panel");
  backdrop->gameObject().AddComponent<eng::Image>()->color = eng::Color(0.06f, 0.04f, 0.12f, 0.58f);
  backdrop->gameObject().SetActive(false);
  return root;
}

}  // namespace mergeduel::kit
