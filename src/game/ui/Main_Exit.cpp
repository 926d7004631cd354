/*
 * Animates a confirmation dialog and carries out its answer. Awake records where the title and
 * buttons rest; each enable puts them off to their sides and slides them home. A click is passed
 * to the pending input of the side that paused when there is one, and is otherwise carried out
 * here: one button loads the lobby, the other slides everything out and then closes the popup.
 */
#include "game/ui/Main_Exit.hpp"

#include "engine/tween/Tween.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/UiTweens.hpp"
#include "game/art/MasterImage.hpp"
#include "game/match/LogicManager.hpp"
#include "game/shell/GameManager.hpp"
#include "game/ui/Popup.hpp"
#include "game/ui/SideCommands.hpp"

namespace mergeduel {

namespace {
// Offsets from the rest positions, not absolute places.
const eng::Vec2 kTitleAway{0.0f, 2000.0f};
const eng::Vec2 kButtonNAway{2000.0f, 0.0f};
const eng::Vec2 kButtonYAway{-2000.0f, 0.0f};

// With two people the dialog's buttons answer for the one who opened it.
SideInput* PendingOfPauser() {
  const LogicManager* lm = LogicManager::Instance();
  return lm ? PendingInput(lm->pausedBy) : nullptr;
}

// A new slide replaces whatever slide the element was in.
eng::Tween SlideTo(eng::RectTransform& rect, eng::Vec2 to, float duration, float delay, eng::Ease ease) {
  // Without this, an opening slide still under way would go on writing the same position as the
  // closing one.
  eng::Tweens::KillTweensOf(&rect);
  return eng::Tweens::AnchorPos(rect, to, duration).SetDelay(delay).SetEase(ease);
}
}  // namespace

void Main_Exit::Awake() {
  // The rest positions must be read before OnEnable first moves the elements; both the start poses
  // and the slide targets are worked out from them.
  if (Title) titleHome_ = Title->anchoredPosition;
  if (Button_N) buttonNHome_ = Button_N->anchoredPosition;
  if (Button_Y) buttonYHome_ = Button_Y->anchoredPosition;
}

void Main_Exit::Start() {
  if (Button_Y) {
    if (auto* b = Button_Y->gameObject().GetComponent<eng::Button>()) {
      b->AddListener([] {
        // With a pending input the click only raises a flag there, and whoever reads that input
        // acts on it. The scene is loaded directly only when there is none.
        if (SideInput* ask = PendingOfPauser()) {
          ask->leave = true;
        } else if (GameManager* gm = GameManager::Instance()) {
          gm->LoadScene("LobbyScene");
        }
      });
    }
  }
  if (Button_N) {
    if (auto* b = Button_N->gameObject().GetComponent<eng::Button>()) {
      b->AddListener([this] {
        if (SideInput* ask = PendingOfPauser()) {
          ask->resume = true;
        } else {
          CloseUI();
        }
      });
    }
  }
}

void Main_Exit::OnEnable() {
  // The away pose comes first so that a reopened dialog plays its whole entrance, wherever the
  // last slide left the elements.
  SetToStartState();
  OpenUI();
}

void Main_Exit::SetToStartState() {
  if (Title) Title->anchoredPosition = titleHome_ + kTitleAway;
  if (Button_N) Button_N->anchoredPosition = buttonNHome_ + kButtonNAway;
  if (Button_Y) Button_Y->anchoredPosition = buttonYHome_ + kButtonYAway;
}

void Main_Exit::OpenUI() {
  if (MasterImage) MasterImage->OpenMasterMaterial();
  // The delays stagger the entrance: title, Button_N and Button_Y arrive after 0.3, 0.4 and 0.5
  // seconds.
  if (Title) SlideTo(*Title, titleHome_, 0.3f, 0.0f, eng::Ease::OutBack);
  if (Button_N) SlideTo(*Button_N, buttonNHome_, 0.3f, 0.1f, eng::Ease::OutBack);
  if (Button_Y) SlideTo(*Button_Y, buttonYHome_, 0.3f, 0.2f, eng::Ease::OutBack);
}

void Main_Exit::CloseUI() {
  if (MasterImage) MasterImage->CloseMasterMaterial();
  if (Title) SlideTo(*Title, titleHome_ + kTitleAway, 0.2f, 0.0f, eng::Ease::InBack);
  if (Button_N) SlideTo(*Button_N, buttonNHome_ + kButtonNAway, 0.2f, 0.1f, eng::Ease::InBack);
  if (Button_Y) {
    // This slide ends last, at 0.2 + 0.2 = 0.4 seconds, against 0.2 for the title and 0.3 for
    // Button_N, so the popup closes only once the others are out. Without a Button_Y the popup is
    // not closed from here.
    SlideTo(*Button_Y, buttonYHome_ + kButtonYAway, 0.2f, 0.2f, eng::Ease::InBack).OnComplete([] {
      if (Popup* p = Popup::Instance()) p->ClosePopup();
    });
  }
}

}  // namespace mergeduel
