#pragma once
// Named float parameters shared by the images that draw with them. "_FadeAmount" (0 = fully drawn,
// 1 = gone) fades an image out.

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace eng {

struct Material {
  std::string name;
  std::map<std::string, float, std::less<>> floats;

  float GetFloat(std::string_view key, float fallback = 0.0f) const {
    auto it = floats.find(key);
    return it == floats.end() ? fallback : it->second;
  }
  void SetFloat(std::string_view key, float value) {
    auto it = floats.find(key);
    if (it == floats.end()) {
      floats.emplace(std::string(key), value);
    } else {
      it->second = value;
    }
  }
  bool HasFloat(std::string_view key) const { return floats.find(key) != floats.end(); }
};

inline std::shared_ptr<Material> MakeMaterial(std::string name) {
  auto m = std::make_shared<Material>();
  m->name = std::move(name);
  return m;
}

inline constexpr std::string_view kFadeAmount = "_FadeAmount";

}  // namespace eng
