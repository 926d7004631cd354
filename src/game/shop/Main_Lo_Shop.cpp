#include "game/shop/Main_Lo_Shop.hpp"

#include "game/shell/DataManager.hpp"
#include "game/shop/Plitme.hpp"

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
