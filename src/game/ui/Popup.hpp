#pragma once
// The one navigator of a scene's overlay panels. Panels are objects below the navigator whose names contain
// "Main_"; opening switches a fixed set of them on, closing switches them all off except the root.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.hpp"
#include "game/shell/SingletonManager.hpp"

namespace mergeduel {

class Popup : public SingletonManager<Popup> {
 public:
  void Start() override;

  void OpenPopup(std::string_view popupName);
  void ClosePopup();
  void ClosePopup_Lo(bool all);
  eng::GameObject* FindObject(std::string_view name) const;
  static std::vector<eng::GameObject*> FindObjectsByNameContains(eng::GameObject& rootTransform,
                                                                 std::string_view keyword);
  void nb();

  std::string searchString = "Main_";
  std::vector<eng::GameObject*> foundObjects;

  static constexpr std::string_view kNotFound = "팝업을 찾을 수 없습니다.";

 private:
  void Show(std::string_view name);  // throws when the object is not managed here
  void ShowBackdrop();
  void HideAllButRoot();
};

}  // namespace mergeduel
