#pragma once
// One entry of the lobby shop: a profile picture of one character and variant, in one of four states
// worked out again on every Reset() from the save store and the data manager:
//   hidden   (no such picture)            object off
//   for sale "25",     clickable,         price mark shown, click buys
//   owned    "Select", clickable,         no price mark,    click makes it the profile picture
//   in use   "Used",   not clickable,     no price mark
// An entry for sale that the balance cannot pay for looks so (its button in `TooDearColor`, its picture and
// price faded); a click still tries, and plays the error sound.

#include "engine/core/Math.hpp"
#include "engine/core/Object.hpp"

namespace eng {
class Image;
class Text;
}  // namespace eng

namespace mergeduel {

class Button_Text_Image;
class Main_Lo_Shop;

class Plitme : public eng::Component {
 public:
  static constexpr int kPrice = 25;

  // Shows variant `nb` of character `f`, or switches the entry off when that picture does not exist.
  void SetImage(int f, int nb);
  void Reset();
  // The gold balance can change while the panel is open; the price look follows it.
  void Update() override;

  Main_Lo_Shop* MainLoShop = nullptr;  // set by the panel when it starts
  eng::Text* Text = nullptr;
  eng::Image* Image = nullptr;
  Button_Text_Image* Button = nullptr;            // its `image` is the price mark (its object is switched on and off)
  eng::Color ButtonColor = eng::Color::White();   // the button's fill, the usual look
  eng::Color TooDearColor = eng::Color::White();  // its fill while the balance is below the price

  bool IsTooDear() const { return tooDear_; }

 private:
  void Select();
  void Buy();
  void Refresh();    // the whole panel, or only this entry when it belongs to none
  void ShowPrice();  // the fill of the button, by what it offers and the balance

  bool forSale_ = false;
  bool tooDear_ = false;

  bool IsSetup = false;
  int F = 0;
  int NB = 0;
};

}  // namespace mergeduel
