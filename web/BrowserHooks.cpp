// What the page (and the browser test) may ask the running game: where a player would press to tap a named
// interface object, in the page's pixels, and what a store holds. Built into the browser program only.

#include <emscripten.h>
#include <fmt/format.h>

#include <limits>
#include <string>
#include <string_view>

#include "app/TapAim.hpp"
#include "engine/core/Engine.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/store/KeyValueStore.hpp"
#include "engine/store/Stores.hpp"

// "x y" in CSS pixels from the canvas's top-left corner, or "" when the object is not there to be pressed.
extern "C" EMSCRIPTEN_KEEPALIVE const char* mergeduel_aim(const char* name) {
  static std::string answer;
  answer.clear();
  eng::Scene* scene = eng::Engine::Get().scene();
  if (!scene || !name) return answer.c_str();
  const mergeduel::TapAim aim = mergeduel::AimTap(*scene, name);
  if (!aim.ok) return answer.c_str();
  const eng::Vec2 scale = eng::Renderer::Get().WindowToOutputScale();
  answer = std::to_string(aim.at.x / scale.x) + " " + std::to_string(aim.at.y / scale.y);
  return answer.c_str();
}

// A stored value as text ("" when the key is not there): `store` is "settings" or "save". Lets the page's test
// see what survived a reload without reading the files itself.
extern "C" EMSCRIPTEN_KEEPALIVE const char* mergeduel_stored(const char* store, const char* key) {
  static std::string answer;
  answer.clear();
  if (!store || !key) return answer.c_str();
  const std::string_view which(store);
  if (which != "settings" && which != "save") return answer.c_str();
  const eng::KeyValueStore& kv = which == "settings" ? eng::Stores::Settings() : eng::Stores::Save();
  if (!kv.HasKey(key)) return answer.c_str();
  // A key of the other type reads as the default: a default no real value has tells the types apart.
  constexpr int kNoInt = std::numeric_limits<int>::min();
  const int i = kv.GetInt(key, kNoInt);
  answer = i != kNoInt ? std::to_string(i) : fmt::format("{}", kv.GetFloat(key));
  return answer.c_str();
}
