#pragma once
// One entry of the lobby shop: a profile picture of one character and variant, in one of four states
// worked out again on every Reset() from the save store and the data manager:
//   hidden   (no such picture)            object off
//   for sale "25",     clickable,         price mark shown, click buys
//   owned    "Select", clickable,         no price mark,    click makes it the profile picture
//   in use   "Used",   not clickable,     no price mark

#include "engine/core/Object.hpp"

namespace eng {
class Image;
class Text;
}  // namespace eng

class Button_Text_Image;
class Main_Lo_Shop;

class Plitme : public eng::Component {
 public:
  static constexpr int kPrice = 25;

  // Shows variant `nb` of character `f`, or switches the entry off when that picture does not exist.
  void SetImage(int f, int nb);
  void Reset();

  Main_Lo_Shop* MainLoShop = nullptr;  // set by the panel when it starts
  eng::Text* Text = nullptr;
  eng::Image* Image = nullptr;
  Button_Text_Image* Button = nullptr;  // its `image` is the price mark (its object is switched on and off)

 private:
  void Select();
  void Buy();
  void Refresh();  // the whole panel, or only this entry when it belongs to none

  bool IsSetup = false;
  int F = 0;
  int NB = 0;
};
