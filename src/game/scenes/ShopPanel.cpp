#include "game/scenes/ShopPanel.hpp"

#include <fmt/format.h>

#include <string>

#include "engine/ui/Button.hpp"
#include "engine/ui/FlowLayout.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"
#include "game/art/ArtSprites.hpp"
#include "game/art/CharacterImage.hpp"
#include "game/art/MasterImage.hpp"
#include "game/art/Palette.hpp"
#include "game/scenes/MatchScenes.hpp"
#include "game/scenes/SceneKit.hpp"
#include "game/shop/Price.hpp"
#include "game/shop/Shop.hpp"
#include "game/shop/ShopItem.hpp"
#include "game/ui/Button_Text_Image.hpp"
#include "game/ui/HighScore.hpp"
#include "game/ui/Popup.hpp"
#include "game/ui/SideCommands.hpp"

namespace mergeduel {

namespace {

const eng::Vec2 kTop{0.5f, 1.0f};
const eng::Vec2 kCentre{0.5f, 0.5f};
const eng::Vec2 kBottom{0.5f, 0.0f};
const eng::Vec2 kLeft{0.0f, 0.5f};

constexpr eng::Vec2 kEntrySize{420.0f, 510.0f};  // Delete entries are made 200 wide by the shop
const eng::Color kShopGreen = eng::Color::Hex(0x5CC36F);

// Stretches `r` across its parent's width, `inset` short of each side, `height` tall, its top `fromTop` below
// the parent's top.
void AcrossTop(eng::RectTransform& r, float inset, float fromTop, float height) {
  r.SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
  r.pivot = {0.5f, 1.0f};
  r.anchoredPosition = {0.0f, -fromTop};
  r.sizeDelta = {-2.0f * inset, height};
}

// A flat rounded layer over the whole of its parent that lets presses through.
eng::RoundedImage* Cover(eng::Scene& scene, eng::GameObject* parent, const std::string& name, eng::Color fill,
                         float radius) {
  eng::RoundedImage* cover = kit::Panel(scene, parent, name, kCentre, {0, 0}, {0, 0}, fill, radius);
  cover->rectTransform()->Stretch();
  cover->outlineWidth = 0.0f;
  cover->shadowColor = eng::Color::Clear();
  cover->raycastTarget = false;
  return cover;
}

// A character picture on a round tier-coloured background.
CharacterImage* Badge(eng::Scene& scene, eng::GameObject* parent, const std::string& name, eng::Vec2 anchor,
                      eng::Vec2 pos, float size) {
  eng::RoundedImage* bg = kit::Panel(scene, parent, name, anchor, pos, {size, size}, eng::Color::White(), size / 2);
  bg->outlineWidth = 4.0f;
  bg->shadowColor = eng::Color::Clear();
  bg->raycastTarget = false;
  auto* character = bg->gameObject().AddComponent<CharacterImage>();
  character->BgImage = bg;
  character->Image = kit::Picture(scene, &bg->gameObject(), name + "Picture", kCentre, {0, 0}, size * 0.86f, nullptr);
  return character;
}

// A small round mark with a sign on a corner of a picture.
void Mark(eng::Scene& scene, eng::GameObject* parent, const std::string& name, const std::string& sign,
          eng::Color fill) {
  eng::RoundedImage* mark = kit::Panel(scene, parent, name, {1.0f, 1.0f}, {14, 10}, {64, 64}, fill, 32);
  mark->outlineWidth = 4.0f;
  mark->raycastTarget = false;
  kit::Label(scene, &mark->gameObject(), name + "Sign", kCentre, {0, 2}, {64, 64}, sign, 40, kit::kCream);
}

// One kind marker: the kind's caption over its picture, a line saying what it does, and the meaning of the
// two numbers of the price tags under it.
CharacterImage* KindMarker(eng::Scene& scene, eng::GameObject* entry, const std::string& name,
                           const std::string& caption, const std::string& sign, eng::Color signFill,
                           const std::string& does, eng::GameObject*& marker) {
  eng::RectTransform* r = kit::Rect(scene, entry, name, kTop, {0, 0}, {0, 0});
  AcrossTop(*r, 10.0f, 14.0f, 220.0f);
  marker = &r->gameObject();
  eng::Text* title = kit::Label(scene, marker, name + "Caption", kTop, {0, 0}, {0, 0}, caption, 42, kit::kInk);
  AcrossTop(*title->rectTransform(), 0.0f, 0.0f, 56.0f);
  title->wrap = false;
  title->bestFit = true;
  CharacterImage* picture = Badge(scene, marker, name + "Badge", kTop, {0, -58}, 96);
  Mark(scene, &picture->gameObject(), name + "Mark", sign, signFill);
  eng::Text* line =
      kit::Label(scene, marker, name + "Does", kTop, {0, 0}, {0, 0}, does, 26, kit::kInk.WithAlpha(0.8f), false);
  AcrossTop(*line->rectTransform(), 0.0f, 156.0f, 40.0f);
  line->bestFit = true;
  eng::Text* numbers = kit::Label(scene, marker, name + "Numbers", kTop, {0, 0}, {0, 0}, "have / cost", 26,
                                  kit::kInk.WithAlpha(0.55f), false);
  AcrossTop(*numbers->rectTransform(), 0.0f, 196.0f, 26.0f);
  numbers->bestFit = true;
  return picture;
}

// One price tag row: the level's picture and "free/asked".
Price* PriceTag(eng::Scene& scene, eng::GameObject* entry, const std::string& name, int row) {
  eng::RectTransform* r = kit::Rect(scene, entry, name, kTop, {0, 0}, {0, 0});
  AcrossTop(*r, 14.0f, 240.0f + 56.0f * static_cast<float>(row), 52.0f);
  eng::GameObject* tag = &r->gameObject();
  auto* price = tag->AddComponent<Price>();
  price->CharacterImage = Badge(scene, tag, name + "Badge", kLeft, {4, 0}, 54);
  eng::Text* text = kit::Label(scene, tag, name + "Text", kLeft, {0, 0}, {0, 0}, "0/0", 42, kit::kInk);
  eng::RectTransform* tr = text->rectTransform();
  tr->SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
  tr->pivot = {0.5f, 0.5f};
  tr->anchoredPosition = {33.0f, 0.0f};
  tr->sizeDelta = {-66.0f, 0.0f};
  text->bestFit = true;
  price->PriceText = text;
  price->EnoughColor = kit::kInk;
  price->ShortColor = kit::kDanger;
  return price;
}

// The template of one entry: card, the three kind markers, three price tags, the taken cover and the button.
ShopItem* BuildEntry(eng::GameObject& parent, int index) {
  eng::Scene& scene = parent.scene();
  eng::RoundedImage* card =
      kit::Panel(scene, &parent, fmt::format("ShopItem{}", index), kTop, {0, 0}, kEntrySize, eng::Color::White(), 36);
  card->raycastTarget = false;
  eng::GameObject* entry = &card->gameObject();
  auto* item = entry->AddComponent<ShopItem>();
  item->Card = card;

  item->ItemType.resize(3);
  item->CharacterImages.resize(3);
  item->CharacterImages[0] = KindMarker(scene, entry, "Expansion", "Level up", "+", kit::kAccent,
                                        "Levels move up 3; all pieces shrink", item->ItemType[0]);
  item->CharacterImages[1] = KindMarker(scene, entry, "SizeDown", "Shrink", "-", kit::kCalm,
                                        "Every piece you have shrinks", item->ItemType[1]);
  item->CharacterImages[2] =
      KindMarker(scene, entry, "Delete", "Remove", "x", kit::kDanger, "One more goes", item->ItemType[2]);
  // Shrinking has no level of its own: the smallest character stands for it.
  CharacterImage* shrink = item->CharacterImages[1];
  shrink->Image->sprite = CharacterSprites().front();
  shrink->BgImage->color = kTierColors[0].ToColor();
  shrink->Image->rectTransform()->sizeDelta = {58, 58};

  for (int row = 0; row < 3; ++row) item->Prices.push_back(PriceTag(scene, entry, fmt::format("Price{}", row), row));

  eng::RoundedImage* cover = Cover(scene, entry, "SoldOut", kit::kInk.WithAlpha(0.5f), 36);
  eng::Text* stamp =
      kit::Label(scene, &cover->gameObject(), "SoldOutText", kCentre, {0, 0}, {0, 0}, "TAKEN", 54, kit::kCream);
  AcrossTop(*stamp->rectTransform(), 16.0f, 150.0f, 90.0f);
  stamp->wrap = false;
  stamp->outlineColor = kit::kInk;
  stamp->outlineWidth = 5.0f;
  stamp->bestFit = true;
  stamp->transform().SetLocalRotation(12.0f);
  cover->gameObject().SetActive(false);
  item->SoldOut = &cover->gameObject();

  eng::Button* take = kit::TextButton(scene, entry, fmt::format("ShopItemButton{}", index), kBottom, {0, 14},
                                      {kEntrySize.x - 28.0f, 86.0f}, "Take", kit::kAccent, nullptr, 46);
  auto* takeRect = take->gameObject().GetComponent<eng::RectTransform>();
  takeRect->SetAnchors({0.0f, 0.0f}, {1.0f, 0.0f});
  takeRect->sizeDelta = {-28.0f, 86.0f};
  auto* look = take->gameObject().GetComponent<Button_Text_Image>();
  eng::RoundedImage* undo = Cover(scene, &take->gameObject(), "Undo", kShopGreen, 30);
  eng::Text* undoText =
      kit::Label(scene, &undo->gameObject(), "UndoText", kCentre, {0, 0}, {170, 80}, "Undo", 46, kit::kCream);
  undoText->outlineColor = kit::kInk.WithAlpha(0.9f);
  undoText->outlineWidth = 4.0f;
  undo->gameObject().SetActive(false);
  look->image = undo;
  item->button = look;
  item->ButtonFill = take->gameObject().GetComponent<eng::RoundedImage>();
  return item;
}

}  // namespace

Shop* BuildShopPanel(eng::Scene& scene, eng::GameObject* root, UIManager& ui) {
  eng::GameObject* panel = &kit::Fill(scene, root, "Main_Shop")->gameObject();
  auto* shop = panel->AddComponent<Shop>();

  eng::RoundedImage* body = kit::Panel(scene, panel, "ShopContents", kCentre, {0, -130}, {1000, 1560}, kit::kCream, 60);
  eng::GameObject* contents = &body->gameObject();
  shop->Contents = body->rectTransform();
  shop->MasterImage = Portrait(scene, contents, "ShopPortrait", {0.0f, 1.0f}, {50, -70}, 190, ui, nullptr);
  shop->MasterImage->ShopMasterImage->gameObject().GetComponent<HighScore>()->ForShop = true;
  eng::Text* hint = kit::Label(scene, contents, "ShopHint", {0.0f, 1.0f}, {310, -80}, {640, 200},
                               "Pay with pieces from your board. What you take leaves the board when you close.", 40,
                               kit::kInk.WithAlpha(0.75f), false);
  hint->alignment = eng::TextAnchor::MiddleLeft;

  // The shop puts its entries' strip at (600, 0) from the left edge of this frame, which is its centre.
  eng::RectTransform* frame = kit::Rect(scene, contents, "ShopItemFrame", kTop, {0, -300}, {1200, 1060});
  eng::RectTransform* strip = kit::Rect(scene, &frame->gameObject(), "ShopItemParent", kLeft, {600, 0}, {900, 1060});
  strip->pivot = kCentre;
  strip->gameObject().AddComponent<eng::FlowLayout>();
  shop->ShopItemParent = strip;
  shop->ShopItemTemplate = BuildEntry;

  eng::Button* close = kit::TextButton(scene, contents, "ShopCloseButton", kBottom, {0, 30}, {520, 130}, "Close",
                                       kit::kCalm, nullptr, 60);
  shop->CloseButton = close;

  // The title bar hangs over the top of the body.
  eng::RoundedImage* title =
      kit::Panel(scene, panel, "ShopTitle", kTop, {0, Shop::kTitleShownY}, {720, 170}, kit::kAccent, 70);
  title->rectTransform()->pivot = kCentre;
  eng::Text* caption =
      kit::Label(scene, &title->gameObject(), "ShopTitleText", kCentre, {0, 0}, {700, 160}, "SHOP", 104, kit::kCream);
  caption->outlineColor = kit::kInk;
  caption->outlineWidth = 8.0f;
  shop->Title = title->rectTransform();

  panel->SetActive(false);
  return shop;
}

eng::Button* BuildShopControl(eng::Scene& scene, eng::GameObject* canvas, eng::Vec2 anchor, eng::Vec2 pos,
                              bool isPlayer) {
  return kit::TextButton(
      scene, canvas, isPlayer ? "ShopButton" : "RightShopButton", anchor, pos, {170, 100}, "Shop", kShopGreen,
      [isPlayer] {
        if (SideInput* ask = PendingInput(isPlayer)) {
          ask->shopOpen = true;
        } else if (Popup* p = Popup::Instance()) {
          p->OpenPopup("Main_Shop");
        }
      },
      50);
}

}  // namespace mergeduel
