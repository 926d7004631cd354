/*
 * Switches named panels on and off from a list gathered once in Start. OpenPopup raises the
 * backdrop and then the panels that belong to the requested name; the leave dialog and the shop
 * also pause the match. ClosePopup lifts that pause and changes the playlist back, whereas
 * ClosePopup_Lo touches neither and can close the options alone. Failures while opening travel as
 * exceptions inside the class and end as a log entry.
 */
#include "game/ui/Popup.hpp"

#include <stdexcept>

#include "engine/audio/AudioManager.hpp"
#include "engine/core/Assert.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/Trace.hpp"
#include "game/match/LogicManager.hpp"
#include "game/ui/Main_ScoreBoard.hpp"

namespace mergeduel {

namespace {
// Raised for a missing panel, component or match. The handler in nb takes this type alone, while
// OpenPopup takes any standard exception.
struct PopupFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

LogicManager& RequireMatch() {
  LogicManager* lm = LogicManager::Instance();
  if (!lm) throw PopupFailure("no match controller in this scene");
  return *lm;
}
}  // namespace

void Popup::Start() {
  // The list must be filled before the close below, because hiding walks it. Objects added
  // afterwards are not in it, so FindObject does not see them.
  foundObjects = FindObjectsByNameContains(gameObject(), searchString);
  ClosePopup_Lo(true);
}

std::vector<eng::GameObject*> Popup::FindObjectsByNameContains(eng::GameObject& rootTransform,
                                                               std::string_view keyword) {
  std::vector<eng::GameObject*> found;
  rootTransform.ForEachInHierarchy([&](eng::GameObject& g) {
    if (g.name().find(keyword) != std::string::npos) found.push_back(&g);
  });
  return found;
}

eng::GameObject* Popup::FindObject(std::string_view name) const {
  for (eng::GameObject* g : foundObjects) {
    // An exact match, unlike the substring test that built the list. With duplicate names the
    // first one found wins.
    if (g->name() == name) return g;
  }
  return nullptr;
}

void Popup::Show(std::string_view name) {
  eng::GameObject* g = FindObject(name);
  if (!g) throw PopupFailure("no managed object " + std::string(name));
  g->SetActive(true);
}

// The root and the backdrop come up for every open, whatever follows.
void Popup::ShowBackdrop() {
  Show("Main_Popup");
  Show("Main_Panel");
}

void Popup::nb() {
  try {
    ShowBackdrop();
  } catch (const PopupFailure&) {
    eng::Log::Info("{}", kNotFound);
  }
}

void Popup::OpenPopup(std::string_view popupName) {
  eng::Trace::Emit("popup", eng::JsonFields().Add("name", popupName));
  auto& audio = eng::AudioManager::Get();
  // A match that has ended takes neither the leave dialog nor the shop. The refusal changes nothing on
  // screen: a backdrop raised for a panel that never comes would cover the result's way back for good.
  if (popupName == "Main_Exit" || popupName == "Main_Shop") {
    if (const LogicManager* lm = LogicManager::Instance(); lm && lm->IsEndGame) {
      audio.Play("UI_Error_Double_Note_Down_Deep_stereo", 1.0f);
      return;
    }
  }
  try {
    ShowBackdrop();
    if (popupName == "Main_N_mode") {
      Show("Main_N_mode");
      Show("Main_Option");
      Show("Main_Lo_Resource");
      Show("Main_Lo_Exit");
    } else if (popupName == "Main_VS_mode" || popupName == "Main_Option" || popupName == "Main_Lo_Shop" ||
               popupName == "Main_Net") {
      Show(popupName);
      Show("Main_Lo_Resource");
      Show("Main_Lo_Exit");
    } else if (popupName == "Main_HowTo") {
      Show(popupName);  // its own buttons lead on and out
    } else if (popupName == "Main_Exit" || popupName == "Main_Shop") {
      // Fetched before anything is changed, so without a match no pause is set and the panel stays
      // off.
      LogicManager& lm = RequireMatch();
      MD_ASSERT(!lm.IsEndGame, "refused above");
      lm.Prices.clear();
      lm.IsPause = true;
      Show(popupName);
      audio.PlayPlaylist("Shop");
    } else if (popupName == "Main_ScoreBoard") {
      Show("Main_ScoreBoard");
      // The lookup needs no null check, because Show has just thrown if the object is absent.
      auto* board = FindObject("Main_ScoreBoard")->GetComponent<Main_ScoreBoard>();
      if (!board) throw PopupFailure("Main_ScoreBoard has no score board");
      board->OpenUI(RequireMatch().playerWins);
      audio.StopPlaylist();
    }
  } catch (const std::exception&) {
    eng::Log::Info("{}", kNotFound);
  }
}

void Popup::HideAllButRoot() {
  for (eng::GameObject* g : foundObjects) {
    if (g->name() != "Main_Popup") g->SetActive(false);
  }
}

void Popup::ClosePopup() {
  if (LogicManager* lm = LogicManager::Instance()) lm->IsPause = false;
  HideAllButRoot();
  // Time goes back to normal speed whatever the scale was before.
  eng::Time::SetTimeScale(1.0f);
  eng::AudioManager::Get().PlayPlaylist("ST");
}

void Popup::ClosePopup_Lo(bool all) {
  eng::GameObject* option = FindObject("Main_Option");
  // Closes in two steps when the options lie over the versus panel or the lobby shop: the first
  // call hides the options and returns, the second hides the rest. Main_N_mode is not among the
  // panels checked, so the options opened with it go together with it in one call. Passing true
  // skips the first step.
  if (option && option->activeSelf() && !all) {
    option->SetActive(false);
    const eng::GameObject* vs = FindObject("Main_VS_mode");
    const eng::GameObject* shop = FindObject("Main_Lo_Shop");
    if ((vs && vs->activeSelf()) || (shop && shop->activeSelf())) return;
  }
  HideAllButRoot();
  eng::Time::SetTimeScale(1.0f);
}

}  // namespace mergeduel
