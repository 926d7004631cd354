#pragma once
// Small builders for scene data: interface rectangles, labels, panels and buttons in the game's look.

#include <functional>
#include <string>

#include "engine/core/Scene.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"

namespace mergeduel {
class Button_Text_Image;
}  // namespace mergeduel

namespace mergeduel::kit {

// A root canvas covering the reference area.
eng::GameObject* Canvas(eng::Scene& scene, const std::string& name, int sortingOrder);
// A rectangle anchored at `anchor` (fractions of the parent, y up) with its pivot there too, at `pos`.
eng::RectTransform* Rect(eng::Scene& scene, eng::GameObject* parent, const std::string& name, eng::Vec2 anchor,
                         eng::Vec2 pos, eng::Vec2 size);
// A rectangle that fills its parent.
eng::RectTransform* Fill(eng::Scene& scene, eng::GameObject* parent, const std::string& name);
eng::Text* Label(eng::Scene& scene, eng::GameObject* parent, const std::string& name, eng::Vec2 anchor, eng::Vec2 pos,
                 eng::Vec2 size, const std::string& text, float fontSize, eng::Color color, bool bold = true);
// A label for numbers (scores, gold, counts): one line that shrinks to its rectangle for any value.
eng::Text* Number(eng::Scene& scene, eng::GameObject* parent, const std::string& name, eng::Vec2 anchor, eng::Vec2 pos,
                  eng::Vec2 size, float fontSize, eng::Color color);
// A picture that keeps its aspect and lets presses through.
eng::Image* Picture(eng::Scene& scene, eng::GameObject* parent, const std::string& name, eng::Vec2 anchor,
                    eng::Vec2 pos, float size, std::shared_ptr<eng::Sprite> sprite);
eng::RoundedImage* Panel(eng::Scene& scene, eng::GameObject* parent, const std::string& name, eng::Vec2 anchor,
                         eng::Vec2 pos, eng::Vec2 size, eng::Color fill, float radius = 40.0f);
// A rounded button with a centred caption; `onClick` runs on a click.
eng::Button* TextButton(eng::Scene& scene, eng::GameObject* parent, const std::string& name, eng::Vec2 anchor,
                        eng::Vec2 pos, eng::Vec2 size, const std::string& caption, eng::Color fill,
                        std::function<void()> onClick, float fontSize = 56.0f);
// The game's button look on a button: the click sound and the outline that lights while a touch holds it.
Button_Text_Image* ButtonLook(eng::Button* button, eng::RoundedImage* outline, eng::Text* caption);

// The mute control "MuteButton": a loudspeaker that shows whether the sound is muted and flips it, with the
// key that does the same ("M") beside it.
eng::Button* MuteControl(eng::Scene& scene, eng::GameObject* parent, eng::Vec2 anchor, eng::Vec2 pos, eng::Vec2 size);

// The overlay panels' canvas with its navigator (and Escape for it), the root "Main_Popup" and the dimmed
// backdrop "Main_Panel"; returns the root, under which the panels go.
eng::GameObject* PopupRoot(eng::Scene& scene);

// Interface colours that go with the characters.
inline constexpr eng::Color kInk = eng::Color(0.16f, 0.13f, 0.22f, 1.0f);
inline constexpr eng::Color kCream = eng::Color(1.0f, 0.97f, 0.90f, 1.0f);
inline constexpr eng::Color kAccent = eng::Color(1.0f, 0.62f, 0.26f, 1.0f);
inline constexpr eng::Color kCalm = eng::Color(0.36f, 0.70f, 0.92f, 1.0f);
inline constexpr eng::Color kDanger = eng::Color(0.93f, 0.33f, 0.33f, 1.0f);

}  // namespace mergeduel::kit
