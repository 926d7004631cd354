#include "game/shop/Main_Lo_Shop.hpp"

#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "game/shell/DataManager.hpp"
#include "game/shop/Plitme.hpp"

namespace mergeduel {

void Main_Lo_Shop::Start() {
  for (Plitme* p : Plitmes) {
    if (p) p->MainLoShop = this;
  }
  // Start order between objects is not fixed: load the saved profile picture now (it only reads the store
  // again, and the data manager's own start does the same), so the entry in use is marked from the start.
  if (DataManager* data = DataManager::Instance()) data->Load();
  ButtonSetup(0);
}

void Main_Lo_Shop::ButtonSetup(int f) {
  shown_ = f;
  for (std::size_t c = 0; c < CharacterTabs.size(); ++c) {
    eng::RoundedImage* tab = CharacterTabs[c];
    if (!tab) continue;
    const bool shown = static_cast<int>(c) == f;
    tab->color = shown ? ShownTabColor : TabColor;
    if (shown && TabMarker) TabMarker->anchoredPosition.x = tab->rectTransform()->anchoredPosition.x;
  }
  int nb = 0;
  for (Plitme* p : Plitmes) {
    if (p) p->SetImage(f, nb);
    ++nb;
  }
}

void Main_Lo_Shop::ResetPlitmes() {
  for (Plitme* p : Plitmes) {
    if (p) p->Reset();
  }
}

}  // namespace mergeduel
