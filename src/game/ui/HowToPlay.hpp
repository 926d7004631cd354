#pragma once
// The how-to-play pages: a lobby panel ("Main_HowTo") of a few illustrated pages, turned by the Back and Next
// buttons, by Left/Right (Enter or Space turn on, and close after the last page), by the pad's d-pad and A;
// Escape, B or the close button leave. Opening it stores "HowToPlaySeen", so the first start of the game
// shows it by itself (HowToPlayOpener) and later starts only from the lobby's "How to play" button.

#include <vector>

#include "engine/core/Object.hpp"

namespace eng {
class Button;
class Text;
}  // namespace eng

namespace mergeduel {

class HowToPlay : public eng::Component {
 public:
  static constexpr const char* kSeenKey = "HowToPlaySeen";

  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void Update() override;

  // Shows page `index` (held to the pages there are) and only it.
  void Show(int index);
  void Next();  // after the last page: Close
  void Previous();
  void Close();
  int page() const { return page_; }

  std::vector<eng::GameObject*> Pages;
  eng::Text* PageNumber = nullptr;  // "2 / 7"
  eng::Button* BackButton = nullptr;
  eng::Button* NextButton = nullptr;
  eng::Text* NextCaption = nullptr;  // "Next", or "Done" on the last page
  eng::Button* CloseButton = nullptr;

  // Whether a lobby may open the pages by itself when they were never seen. The program allows it in a window
  // and, when asked, headless; tests and scripted runs start without it.
  static void SetOpensOnFirstStart(bool opens);
  static bool OpensOnFirstStart();
  // True while the pages are on screen: the focus ring keeps away from them meanwhile.
  static bool IsOpen();

 private:
  int page_ = 0;
  bool shownThisFrame_ = false;  // the key that opened the pages does not also turn them
};

// In the lobby: opens the pages on the first frame when they may open by themselves and were never seen.
class HowToPlayOpener : public eng::Component {
 public:
  void Update() override;
};

}  // namespace mergeduel
