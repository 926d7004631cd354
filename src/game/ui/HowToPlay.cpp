/*
 * Runs a paged help panel and opens it unasked on a first start. Enabling the panel registers it
 * as the open one, marks the pages as seen and shows the first page; buttons and keys then go
 * through Next and Previous, which call Show to switch pages. Closing is asked of the popup
 * manager, and OnDisable clears the registration. The opener checks the program's permission and
 * the seen mark once, then asks the same manager to open the panel.
 */
#include "game/ui/HowToPlay.hpp"

#include <SDL_gamecontroller.h>
#include <SDL_keycode.h>
#include <fmt/format.h>

#include <algorithm>

#include "engine/core/Trace.hpp"
#include "engine/input/Input.hpp"
#include "engine/store/Stores.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Text.hpp"
#include "game/ui/Popup.hpp"

namespace mergeduel {

namespace {
bool opensOnFirstStart = false;
// The panel now enabled, or null; set in OnEnable and cleared in OnDisable.
HowToPlay* open = nullptr;

bool Pressed(const eng::InputSystem& in, SDL_Keycode key, SDL_GameControllerButton pad) {
  return in.GetKeyDown(key) || in.GetPadButtonDown(pad);
}
}  // namespace

void HowToPlay::SetOpensOnFirstStart(bool opens) { opensOnFirstStart = opens; }
bool HowToPlay::OpensOnFirstStart() { return opensOnFirstStart; }
bool HowToPlay::IsOpen() { return open != nullptr; }

void HowToPlay::Start() {
  if (BackButton) BackButton->AddListener([this] { Previous(); });
  if (NextButton) NextButton->AddListener([this] { Next(); });
  if (CloseButton) CloseButton->AddListener([this] { Close(); });
}

void HowToPlay::OnEnable() {
  open = this;
  shownThisFrame_ = true;
  eng::KeyValueStore& settings = eng::Stores::Settings();
  // Writes only when the mark is not there yet, so later openings leave the store alone.
  if (settings.GetInt(kSeenKey, 0) != 1) settings.SetInt(kSeenKey, 1);
  Show(0);
}

void HowToPlay::OnDisable() {
  // If another panel was enabled after this one, `open` belongs to that one and must not be
  // cleared here.
  if (open != this) return;
  open = nullptr;
  // Page 0 in the trace stands for closed, since Show reports its pages from 1.
  eng::Trace::Emit("howto", eng::JsonFields().Add("page", 0).Add("pages", static_cast<int>(Pages.size())));
}

void HowToPlay::Show(int index) {
  const int count = static_cast<int>(Pages.size());
  // The inner max keeps the upper bound at 0 when there are no pages, as clamp needs a lower bound
  // no greater than the upper. With 7 pages, index 9 is held to 6.
  page_ = std::clamp(index, 0, std::max(0, count - 1));
  for (int i = 0; i < count; ++i) Pages[static_cast<std::size_t>(i)]->SetActive(i == page_);
  if (PageNumber) PageNumber->text = fmt::format("{} / {}", page_ + 1, count);
  if (BackButton) BackButton->gameObject().SetActive(page_ > 0);
  if (NextCaption) NextCaption->text = page_ + 1 < count ? "Next" : "Done";
  eng::Trace::Emit("howto", eng::JsonFields().Add("page", page_ + 1).Add("pages", count));
}

void HowToPlay::Next() {
  if (page_ + 1 < static_cast<int>(Pages.size())) {
    Show(page_ + 1);
  } else {
    Close();
  }
}

void HowToPlay::Previous() {
  // On the first page this does nothing; unlike Next, it does not close the panel at its end.
  if (page_ > 0) Show(page_ - 1);
}

void HowToPlay::Close() {
  if (Popup* p = Popup::Instance()) p->ClosePopup_Lo(true);
}

void HowToPlay::Update() {
  // Key presses are skipped in the first Update after enabling, or the press that opened the panel
  // could also turn its first page.
  if (shownThisFrame_) {
    shownThisFrame_ = false;
    return;
  }
  const eng::InputSystem* in = eng::InputSystem::TryGet();
  if (!in) return;
  // Escape, B and Start close through the lobby's panel keys, as for every panel.
  if (Pressed(*in, SDLK_LEFT, SDL_CONTROLLER_BUTTON_DPAD_LEFT)) {
    Previous();
  } else if (Pressed(*in, SDLK_RIGHT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT) || in->GetKeyDown(SDLK_RETURN) ||
             in->GetKeyDown(SDLK_KP_ENTER) || in->GetKeyDown(SDLK_SPACE) ||
             in->GetPadButtonDown(SDL_CONTROLLER_BUTTON_A)) {
    Next();
  }
}

void HowToPlayOpener::Update() {
  // Switched off before the checks, so the opener is done after one frame whether or not it opens
  // the pages.
  SetEnabled(false);  // the first frame only, once the navigator has collected its panels
  if (!HowToPlay::OpensOnFirstStart() || eng::Stores::Settings().GetInt(HowToPlay::kSeenKey, 0) == 1) return;
  if (Popup* p = Popup::Instance()) p->OpenPopup("Main_HowTo");
}

}  // namespace mergeduel
