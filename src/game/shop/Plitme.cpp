#include "game/shop/Plitme.hpp"

#include <functional>
#include <string>

#include "engine/audio/AudioManager.hpp"
#include "engine/store/Stores.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "game/art/UIManager.hpp"
#include "game/shell/DataManager.hpp"
#include "game/shop/Main_Lo_Shop.hpp"
#include "game/ui/Button_Text_Image.hpp"

namespace mergeduel {

namespace {

// Character 0, variant 0 is everyone's from the start; the data manager also writes so when it starts,
// but the panel may start before it does.
bool IsOwned(int f, int nb) {
  return (f == 0 && nb == 0) || eng::Stores::Save().GetInt(DataManager::OwnedKey(f, nb), 0) == 1;
}

void ShowPriceMark(Button_Text_Image* button, bool shown) {
  if (button && button->image) button->image->gameObject().SetActive(shown);
}

}  // namespace

void Plitme::SetImage(int f, int nb) {
  bool isNull = true;
  std::shared_ptr<eng::Sprite> picture;
  if (UIManager* ui = UIManager::Instance()) picture = ui->SelectCharacterImages(isNull, f, nb, false);
  const bool exists = picture && !isNull;
  gameObject().SetActive(exists);
  IsSetup = exists;
  if (!exists) return;
  F = f;
  NB = nb;
  if (Image) Image->sprite = picture;
  Reset();
}

void Plitme::Reset() {
  if (!IsSetup) return;
  forSale_ = !IsOwned(F, NB);
  ShowPrice();
  eng::Button* button = Button ? Button->button : nullptr;
  std::function<void()> handler;
  // The button may outlive its entry.
  eng::Weak<Plitme> self(this);
  if (IsOwned(F, NB)) {
    ShowPriceMark(Button, false);
    const DataManager* data = DataManager::Instance();
    if (data && data->ProfileImageName == F && data->ProfileImageNb == NB) {
      if (Text) Text->text = "Used";
      if (button) button->interactable = false;
      return;  // not clickable, so the old handler can stay
    }
    if (Text) Text->text = "Select";
    if (button) button->interactable = true;
    handler = [self] {
      if (self) self->Select();
    };
  } else {
    if (Text) Text->text = std::to_string(kPrice);
    if (button) button->interactable = true;
    ShowPriceMark(Button, true);
    handler = [self] {
      if (self) self->Buy();
    };
  }
  if (!button) return;
  button->RemoveAllListeners();
  button->AddListener(std::move(handler));
}

void Plitme::Update() { ShowPrice(); }

void Plitme::ShowPrice() {
  const bool tooDear = IsSetup && forSale_ && DataManager::Gold() < kPrice;
  tooDear_ = tooDear;
  if (Button && Button->Outline) Button->Outline->color = tooDear ? TooDearColor : ButtonColor;
  if (Button && Button->image) Button->image->color.a = tooDear ? 0.45f : 1.0f;
  // The picture and its price fade too, so that what cannot be paid for reads so at a glance.
  if (Image) Image->color.a = tooDear ? 0.4f : 1.0f;
  if (Text) Text->color.a = tooDear ? 0.6f : 1.0f;
}

void Plitme::Select() {
  if (DataManager* data = DataManager::Instance()) data->SetProfileImage(F, NB);
  eng::AudioManager::Get().Play("Pop sound 1");
  Refresh();
}

void Plitme::Buy() {
  DataManager* data = DataManager::Instance();
  auto& audio = eng::AudioManager::Get();
  const auto outcome = data ? data->BuyProfileImage(F, NB, kPrice) : DataManager::Purchase::TooDear;
  audio.Play("Pop sound 1");
  switch (outcome) {
    case DataManager::Purchase::TooDear:
      audio.Play("UI_Error_Double_Note_Down_Deep_stereo");
      return;
    case DataManager::Purchase::Bought:
      audio.Play("Cash register 2");
      break;
    case DataManager::Purchase::AlreadyOwned:  // selected, as a click on "Select" does
      break;
  }
  Refresh();
}

void Plitme::Refresh() {
  if (MainLoShop)
    MainLoShop->ResetPlitmes();
  else
    Reset();
}

}  // namespace mergeduel
