/*
 * Builds the lobby once, as a tree of objects: managers first, then the main screen on its own
 * canvas, then the panels under a popup root. The panels built here are left inactive, and the
 * buttons open them by object name through Popup, so a name given to OpenPanel has to match the
 * one its panel is built with. Behaviour lives in components such as Main_Option or Main_Lo_Shop;
 * the builders make the widgets and hand over pointers to them. After the build this code runs
 * again only in button callbacks and in the focus navigator's suspend test.
 */
#include "game/scenes/LobbyScene.hpp"

#include <fmt/format.h>

#include <string>

#include "engine/ui/FocusNavigator.hpp"
#include "engine/ui/Slider.hpp"
#include "engine/ui/Widgets.hpp"
#include "game/art/ArtSprites.hpp"
#include "game/art/BoardArt.hpp"
#include "game/art/MasterImage.hpp"
#include "game/art/UIManager.hpp"
#include "game/scenes/HowToPanel.hpp"
#include "game/scenes/SceneKit.hpp"
#include "game/scenes/Scenes.hpp"
#include "game/shell/DataManager.hpp"
#include "game/shell/GameManager.hpp"
#include "game/shop/Main_Lo_Shop.hpp"
#include "game/shop/Plitme.hpp"
#include "game/sound/ScenePlaylist.hpp"
#include "game/ui/Button_Text_Image.hpp"
#include "game/ui/HighScore.hpp"
#include "game/ui/HowToPlay.hpp"
#include "game/ui/Main_Lo_Resource.hpp"
#include "game/ui/Main_Net.hpp"
#include "game/ui/Main_Option.hpp"
#include "game/ui/Main_VS_mode.hpp"
#include "game/ui/PolledLabel.hpp"
#include "game/ui/Popup.hpp"
#include "game/ui/VellisText_Box.hpp"

namespace mergeduel {

namespace {

// Anchors are fractions of the parent, with y counted upward, so offsets from kTop are negative
// and offsets from kBottom positive. The layout sums below also take the anchor as the point of
// the element that gets placed: a kTop item at y -1030 and 200 high reaches down to -1230.
const eng::Vec2 kTop{0.5f, 1.0f};
const eng::Vec2 kCentre{0.5f, 0.5f};
const eng::Vec2 kBottom{0.5f, 0.0f};

// Does nothing when no Popup exists, so a click is then ignored. The name is passed on when the
// button is pressed, which is why panels may be built after the buttons that open them.
void OpenPanel(const char* name) {
  if (Popup* p = Popup::Instance()) p->OpenPopup(name);
}

// A panel's title bar text.
eng::Text* PanelTitle(eng::Scene& scene, eng::GameObject* panel, const std::string& name, const std::string& text) {
  return kit::Label(scene, panel, name, kTop, {0, -40}, {800, 110}, text, 76, kit::kInk);
}

void BuildMainScreen(eng::Scene& scene, eng::GameObject* canvas) {
  auto* bg = kit::Fill(scene, canvas, "Backdrop")->gameObject().AddComponent<eng::Image>();
  bg->sprite = board::LobbyBackdrop();
  bg->raycastTarget = false;

  // Words that drift behind everything.
  eng::GameObject* drift = &kit::Fill(scene, canvas, "Drift")->gameObject();
  auto* vellis = drift->AddComponent<VellisText_Box>();
  const char* words[] = {"POP!", "MERGE", "+1", "COMBO", "yay!", "PLOP", "x2", "wow"};
  for (int i = 0; i < 8; ++i) {
    const float y = -180.0f - 250.0f * static_cast<float>(i);
    const float x = (i % 2 == 0 ? -260.0f : 240.0f);
    eng::Text* t = kit::Label(scene, drift, fmt::format("DriftText{}", i), kTop, {x, y}, {360, 120}, words[i],
                              64.0f + 12.0f * static_cast<float>(i % 3), eng::Color::White().WithAlpha(0.16f));
    vellis->gameObjects.push_back(&t->gameObject());
  }

  eng::Text* title =
      kit::Label(scene, canvas, "GameTitle", kTop, {0, -150}, {1000, 200}, "mergeduel", 150, kit::kCream);
  title->outlineColor = kit::kInk;
  title->outlineWidth = 10.0f;
  title->shadowOffset = {0, -10};
  kit::Label(scene, canvas, "Tagline", kTop, {0, -335}, {1000, 70}, "drop, merge, don't overflow", 46,
             kit::kInk.WithAlpha(0.75f), false);

  // The nine characters, smallest to largest, standing on one line, with even gaps and equal margins.
  const auto& sprites = CharacterSprites();
  // Sizes run from 70 for c = 0 to 118 for c = 8 and add up to 846.
  auto paradeSize = [](int c) { return 70.0f + 6.0f * static_cast<float>(c); };
  constexpr float kParadeWidth = 1000.0f;
  constexpr float kParadeFloor = -585.0f;
  float sizes = 0.0f;
  for (int c = 0; c < 9; ++c) sizes += paradeSize(c);
  // Nine pictures leave eight gaps: (1000 - 846) / 8 = 19.25. A different number of characters
  // needs the 8 here changed along with both loops.
  const float gap = (kParadeWidth - sizes) / 8.0f;
  float left = -kParadeWidth / 2.0f;
  for (int c = 0; c < 9; ++c) {
    const float size = paradeSize(c);
    // x is the picture's middle and y its top edge, so adding size to the floor puts the feet on
    // -585 whatever the size. The first one, 70 wide, sits at x -465 with its top at -515; the
    // last ends at x 500. Index c * 9 takes the first of the nine variants of a character.
    kit::Picture(scene, canvas, fmt::format("Parade{}", c), kTop, {left + size / 2.0f, kParadeFloor + size}, size,
                 sprites[static_cast<std::size_t>(c * 9)]);
    left += size + gap;
  }

  // The player's card: picture, best solo score, gold.
  eng::RoundedImage* card = kit::Panel(scene, canvas, "ProfileCard", kTop, {0, -600}, {920, 330}, kit::kCream, 60);
  card->raycastTarget = false;
  eng::RoundedImage* frame = kit::Panel(scene, &card->gameObject(), "PictureFrame", {0.0f, 0.5f}, {40, 0}, {250, 250},
                                        eng::Color::Hex(0xFFE7C2), 125);
  frame->raycastTarget = false;
  eng::Image* picture = kit::Picture(scene, &frame->gameObject(), "PlayerPicture", kCentre, {0, 0}, 220, nullptr);
  // Without a match controller HighScore only refreshes the picture; the best score has its own label.
  card->gameObject().AddComponent<HighScore>()->Image = picture;

  // The best score is kept per merge rule: the caption names the rule it belongs to.
  eng::Text* bestCaption = kit::Label(scene, &card->gameObject(), "BestCaption", {0.0f, 1.0f}, {330, -50}, {540, 70},
                                      "BEST SOLO SCORE", 42, kit::kInk.WithAlpha(0.65f));
  bestCaption->alignment = eng::TextAnchor::MiddleLeft;
  bestCaption->ShrinkToFitOneLine();
  // PolledLabel points at its text explicitly, so it can sit on a helper object of its own. Here
  // that keeps the three polls of this card on three objects: this one, the card itself and
  // GoldPoll.
  auto* captionPoll = scene.CreateObject("BestCaptionPoll", &card->gameObject())->AddComponent<PolledLabel>();
  captionPoll->label = bestCaption;
  captionPoll->source = PolledLabel::BestSoloCaption;
  captionPoll->version = PolledLabel::BestSoloCaptionVersion;
  eng::Text* best =
      kit::Number(scene, &card->gameObject(), "BestScore", {0.0f, 1.0f}, {330, -115}, {520, 110}, 96, kit::kInk);
  best->alignment = eng::TextAnchor::MiddleLeft;
  auto* bestPoll = card->gameObject().AddComponent<PolledLabel>();
  bestPoll->label = best;
  bestPoll->source = PolledLabel::BestSolo;

  kit::Picture(scene, &card->gameObject(), "GoldCoin", {0.0f, 0.0f}, {330, 40}, 70, board::Coin());
  eng::Text* gold = kit::Number(scene, &card->gameObject(), "GoldAmount", {0.0f, 0.0f}, {420, 45}, {400, 70}, 56,
                                eng::Color::Hex(0xB7791F));
  gold->alignment = eng::TextAnchor::MiddleLeft;
  auto* goldPoll = scene.CreateObject("GoldPoll", &card->gameObject())->AddComponent<PolledLabel>();
  goldPoll->label = gold;
  goldPoll->source = PolledLabel::Gold;

  // Mode choice.
  kit::TextButton(
      scene, canvas, "SoloButton", kTop, {0, -1030}, {760, 200}, "Solo", kit::kAccent, [] { OpenPanel("Main_N_mode"); },
      84);
  kit::TextButton(
      scene, canvas, "VersusButton", kTop, {0, -1270}, {760, 200}, "Versus", eng::Color::Hex(0xEF6F8E),
      [] { OpenPanel("Main_VS_mode"); }, 84);
  kit::TextButton(
      scene, canvas, "ShopButton", kTop, {-195, -1510}, {370, 180}, "Shop", eng::Color::Hex(0x5CC36F),
      [] { OpenPanel("Main_Lo_Shop"); }, 64);
  kit::TextButton(
      scene, canvas, "OptionsButton", kTop, {195, -1510}, {370, 180}, "Options", kit::kCalm,
      [] { OpenPanel("Main_Option"); }, 64);
  // Auto-play: the computer on both boards, for as long as it is left on.
  kit::TextButton(
      scene, canvas, "AutoPlayButton", kTop, {0, -1740}, {760, 150}, "Watch CPU vs CPU", eng::Color::Hex(0x8C7BE0),
      [] {
        if (GameManager* gm = GameManager::Instance()) gm->LoadStreamingScene();
      },
      60);
  // Help and the mute control share the last row, as wide as the buttons above.
  kit::TextButton(
      scene, canvas, "HowToButton", kTop, {-100, -1925}, {560, 130}, "How to play", eng::Color::Hex(0xF2B33D),
      [] { OpenPanel("Main_HowTo"); }, 56);
  // Covers x 200 to 380 next to the help button's -380 to 180, so the shared row keeps the outer
  // edges of the 760-wide buttons and a gap of 20.
  kit::MuteControl(scene, canvas, kTop, {290, -1925}, {180, 130});
  kit::Label(scene, canvas, "Hint", kBottom, {0, 90}, {1000, 70}, "Tip: equal pieces merge when they touch", 40,
             kit::kInk.WithAlpha(0.6f), false);
}

// A short panel at the bottom, so that the options panel can stay open above it with the rules the
// hint speaks of. The chosen rules are not passed along when the match starts; the options buttons
// have already given them to DataManager.
void BuildSoloPanel(eng::Scene& scene, eng::GameObject* root) {
  // Above the tip line at the bottom of the lobby, which stays readable.
  eng::RoundedImage* panel = kit::Panel(scene, root, "Main_N_mode", kBottom, {0, 195}, {960, 420}, kit::kCream, 60);
  panel->gameObject().AddComponent<Main_N_mode>();
  PanelTitle(scene, &panel->gameObject(), "SoloTitle", "Solo match");
  kit::Label(scene, &panel->gameObject(), "SoloHint", kTop, {0, -150}, {860, 60}, "Set the rules above, then start.",
             42, kit::kInk.WithAlpha(0.7f), false);
  kit::TextButton(
      scene, &panel->gameObject(), "StartSoloButton", kBottom, {0, 35}, {620, 150}, "Start", kit::kAccent,
      [] {
        if (GameManager* gm = GameManager::Instance()) gm->LoadScene("NormalGameScene");
      },
      76);
  // Hidden last, once its contents are in place; it is meant to appear when OpenPanel is called
  // with its name.
  panel->gameObject().SetActive(false);
}

// Wires two kinds of control. The buttons write to DataManager straight from their callbacks,
// while the sliders, the value labels and the texts that change are stored in fields of
// Main_Option for it to drive.
void BuildOptionsPanel(eng::Scene& scene, eng::GameObject* root) {
  // Between the Back button and the solo panel, which opens under it.
  eng::RoundedImage* panel = kit::Panel(scene, root, "Main_Option", kTop, {0, -180}, {960, 1450}, kit::kCream, 60);
  eng::GameObject* p = &panel->gameObject();
  auto* option = p->AddComponent<Main_Option>();
  PanelTitle(scene, p, "OptionsTitle", "Options");

  // Every row is a strip across the panel; what is in it sits on the strip's middle line.
  auto row = [&](const std::string& name, float top, float height) {
    return &kit::Rect(scene, p, name, kTop, {0, top}, {870, height})->gameObject();
  };
  auto caption = [&](eng::GameObject* strip, const std::string& name, const std::string& text, float width) {
    kit::Label(scene, strip, name, {0.0f, 0.5f}, {0, 0}, {width, 70}, text, 46, kit::kInk)->alignment =
        eng::TextAnchor::MiddleLeft;
  };
  // A line under a control saying what it changes.
  auto hint = [&](const std::string& name, float top, const char* text) {
    eng::Text* t = kit::Label(scene, p, name, kTop, {0, top}, {870, 46}, text, 32, kit::kInk.WithAlpha(0.68f), false);
    t->ShrinkToFitOneLine();
    return t;
  };

  // Merge rule: the chosen button is lit, and a line under the buttons says what it does.
  eng::GameObject* mergeRow = row("MergeRow", -160, 80);
  caption(mergeRow, "MergeCaption", "Merge rule", 420);
  eng::Text* mergeLv =
      kit::Label(scene, mergeRow, "MergeLv", {1.0f, 0.5f}, {0, 0}, {420, 70}, "2 Merge", 50, kit::kAccent);
  mergeLv->alignment = eng::TextAnchor::MiddleRight;
  option->MergeLv = mergeLv;
  const char* mergeNames[] = {"Merge2Button", "Merge3Button", "MergeXButton"};
  const char* mergeCaptions[] = {"2 Merge", "3 Merge", "???"};
  for (int i = 0; i < 3; ++i) {
    // Rules are numbered from 1, so Merge2Button sends 1 and MergeXButton sends 3. lv is a fresh
    // constant on each pass and is captured by value, since i is gone when the button is pressed.
    const int lv = i + 1;
    eng::Button* b = kit::TextButton(
        scene, p, mergeNames[i], kTop, {-295.0f + 295.0f * static_cast<float>(i), -250}, {270, 110}, mergeCaptions[i],
        kit::kCalm,
        [lv] {
          if (DataManager* d = DataManager::Instance()) d->SetMerge(lv);
        },
        48);
    // Pushed in rule order: entry i belongs to rule i + 1. Keep that order, or the lit button no
    // longer matches the rule.
    option->MergeButtons.push_back(b->GetComponent<eng::RoundedImage>());
  }
  option->MergeChosenColor = kit::kAccent;
  option->MergeOtherColor = kit::kCalm.WithAlpha(0.55f);
  option->MergeHint = kit::Label(scene, p, "MergeHint", kTop, {0, -372}, {870, 56}, Main_Option::RuleHint(1), 34,
                                 kit::kInk.WithAlpha(0.7f), false);
  option->MergeHint->ShrinkToFitOneLine();

  // Computer sounds.
  eng::GameObject* soundRow = row("CpuSoundRow", -440, 100);
  caption(soundRow, "CpuSoundCaption", "Opponent sounds", 560);
  eng::Button* soundButton = kit::TextButton(
      scene, soundRow, "CpuSoundButton", {1.0f, 0.5f}, {0, 0}, {260, 96}, "ON", kit::kCalm,
      [] {
        if (DataManager* d = DataManager::Instance()) d->SetCpuSound();
      },
      50);
  option->CpuSound = soundButton->gameObject().GetComponentInChildren<eng::Text>();

  // The two volumes and the four physics sliders, each with its value at the end of the row and a line under
  // it saying what it changes.
  for (std::size_t i = 0; i < Main_Option::kSliderRows.size(); ++i) {
    // A row of the table names its target by pointers to members: r.slider and r.value say which
    // fields of Main_Option receive the widgets made here. A new setting needs a table entry and
    // two fields, not new code in this loop.
    const Main_Option::SliderRow& r = Main_Option::kSliderRows[i];
    // Row 0 starts at -565 and covers 90, its hint lies at -657 and covers 46, and row 1 follows
    // at -710. The sixth row starts at -1290 and its hint ends at -1428, so the 1450 panel has no
    // room for a seventh.
    const float top = -565.0f - 145.0f * static_cast<float>(i);
    eng::GameObject* strip = row(std::string(r.caption) + "Row", top, 90);
    caption(strip, std::string(r.caption) + "Caption", r.caption, 240);
    eng::ui::SliderStyle style;
    style.fill = kit::kAccent;
    option->*r.slider = eng::ui::BuildSlider(strip, r.name, {35, 0}, 450, 0.0f, 1.0f, style);
    eng::Text* value = kit::Number(scene, strip, std::string(r.caption) + "Value", {1.0f, 0.5f}, {0, 0}, {125, 70}, 44,
                                   kit::kInk.WithAlpha(0.8f));
    value->alignment = eng::TextAnchor::MiddleRight;
    option->*r.value = value;
    hint(std::string(r.caption) + "Hint", top - 92.0f, r.hint);
  }
  panel->gameObject().SetActive(false);
}

// Holds the ways to play against somebody: four computer levels, a second player on this machine,
// or the network. The first five choices go to Main_VS_mode; the last one just opens Main_Net.
void BuildVersusPanel(eng::Scene& scene, eng::GameObject* root) {
  eng::RoundedImage* panel = kit::Panel(scene, root, "Main_VS_mode", kCentre, {0, -40}, {960, 1600}, kit::kCream, 60);
  eng::GameObject* p = &panel->gameObject();
  auto* vs = p->AddComponent<Main_VS_mode>();
  PanelTitle(scene, p, "VersusTitle", "Versus");
  kit::Label(scene, p, "VersusHint", kTop, {0, -150}, {860, 70}, "Choose your opponent", 46, kit::kInk.WithAlpha(0.7f),
             false);
  const char* names[] = {"EasyButton", "NormalButton", "HardButton", "LunaticButton"};
  const char* captions[] = {"Easy", "Normal", "Hard", "Lunatic"};
  const eng::Color colours[] = {eng::Color::Hex(0x5CC36F), kit::kCalm, kit::kAccent, eng::Color::Hex(0xD9485F)};
  for (int i = 0; i < 4; ++i) {
    // Levels count from 1, Easy, to 4, Lunatic. The buttons step down by 210 from -300, so Lunatic
    // covers -930 to -1100 and the friend button can start at -1170.
    const int lv = i + 1;
    kit::TextButton(
        scene, p, names[i], kTop, {0, -300.0f - 210.0f * static_cast<float>(i)}, {680, 170}, captions[i], colours[i],
        [vs, lv] { vs->SetVsLv(lv); }, 70);
  }
  // Or a person beside you: the keyboard's two halves, or two gamepads.
  kit::TextButton(
      scene, p, "FriendButton", kTop, {0, -1170}, {680, 150}, "Friend (same screen)", eng::Color::Hex(0x8C7BE0),
      [vs] { vs->PlayFriend(); }, 48);
  // Or a friend on another machine.
  kit::TextButton(
      scene, p, "NetworkButton", kTop, {0, -1350}, {680, 150}, "Friend (network)", eng::Color::Hex(0x4FA3C7),
      [] { OpenPanel("Main_Net"); }, 48);
  panel->gameObject().SetActive(false);
}

void BuildNetPanel(eng::Scene& scene, eng::GameObject* root) {
  eng::RoundedImage* panel = kit::Panel(scene, root, "Main_Net", kCentre, {0, -40}, {960, 1600}, kit::kCream, 60);
  eng::GameObject* p = &panel->gameObject();
  auto* net = p->AddComponent<Main_Net>();
  PanelTitle(scene, p, "NetTitle", "Over the network");
  kit::TextButton(
      scene, p, "HostButton", kTop, {0, -300}, {680, 160}, "Host", kit::kAccent, [net] { net->Host(); }, 64);
  kit::Label(scene, p, "JoinCaption", kTop, {0, -520}, {860, 60}, "Or type the host's address, HOST:PORT", 40,
             kit::kInk.WithAlpha(0.7f), false);
  // The field is a plain panel with an empty label in it, not an input widget, so typed characters
  // reach the screen only when something writes them to AddressText.
  eng::RoundedImage* field = kit::Panel(scene, p, "AddressField", kTop, {0, -600}, {760, 120}, eng::Color::White(), 30);
  net->AddressText =
      kit::Label(scene, &field->gameObject(), "AddressText", kCentre, {0, 0}, {720, 100}, "", 52, kit::kInk, false);
  kit::TextButton(
      scene, p, "JoinButton", kTop, {0, -760}, {680, 160}, "Join", kit::kCalm, [net] { net->Join(); }, 64);
  net->StatusText = kit::Label(scene, p, "NetStatus", kTop, {0, -960}, {880, 300}, "", 42, kit::kInk, false);
  kit::TextButton(
      scene, p, "NetCancelButton", kTop, {0, -1300}, {500, 140}, "Cancel", kit::kInk.WithAlpha(0.85f),
      [net] { net->Cancel(); }, 56);
  panel->gameObject().SetActive(false);
}

// Two levels of choice share one set of widgets: the tabs pick a character, and the nine entries
// below stand for its variants. The entries are therefore built without pictures and handed to
// Main_Lo_Shop, whose ButtonSetup gets the character number.
void BuildShopPanel(eng::Scene& scene, eng::GameObject* root) {
  eng::RoundedImage* panel = kit::Panel(scene, root, "Main_Lo_Shop", kCentre, {0, -60}, {980, 1640}, kit::kCream, 60);
  eng::GameObject* p = &panel->gameObject();
  auto* shop = p->AddComponent<Main_Lo_Shop>();
  PanelTitle(scene, p, "ShopTitle", "Profile pictures");
  kit::Label(scene, p, "ShopHint", kTop, {0, -135}, {900, 60}, "25 gold each. Pick one to wear.", 40,
             kit::kInk.WithAlpha(0.7f), false);

  // Character tabs: browse all nine; the one on show is lit. They click and light up like every button.
  const auto& sprites = CharacterSprites();
  // Set before the loop, which paints the new tabs with TabColor.
  shop->TabColor = eng::Color::Hex(0xFFE7C2);
  shop->ShownTabColor = kit::kAccent;
  for (int c = 0; c < 9; ++c) {
    eng::RoundedImage* tab = kit::Panel(scene, p, fmt::format("ShopCharacter{}", c), kTop,
                                        {-420.0f + 105.0f * static_cast<float>(c), -230}, {96, 96}, shop->TabColor, 48);
    tab->outlineWidth = 4.0f;
    kit::Picture(scene, &tab->gameObject(), fmt::format("ShopCharacterPicture{}", c), kCentre, {0, 0}, 74,
                 sprites[static_cast<std::size_t>(c * 9)]);
    // The panel has no button of its own, unlike one made by TextButton, so click and look are
    // added by hand. c is copied into the callback and is the character number, 0 to 8.
    auto* b = tab->gameObject().AddComponent<eng::Button>();
    b->AddListener([shop, c] { shop->ButtonSetup(c); });
    kit::ButtonLook(b, tab, nullptr);
    shop->CharacterTabs.push_back(tab);
  }
  // Starts under tab 0, at the same x. The tab ends at -326 and the entries begin at -360, so the
  // 14-high bar fits at -334 to -348. Main_Lo_Shop gets its rectangle to move it.
  eng::RoundedImage* marker =
      kit::Panel(scene, p, "ShopCharacterMarker", kTop, {-420, -334}, {64, 14}, kit::kAccent, 7);
  marker->outlineWidth = 0.0f;
  marker->shadowColor = eng::Color::Clear();
  marker->raycastTarget = false;
  shop->TabMarker = marker->rectTransform();

  // Nine entries, one per variant.
  for (int i = 0; i < 9; ++i) {
    // Fills the grid row by row: i = 5 gives column 2 and row 1, so x = 300 and y = -760. The
    // third row ends at -1530, inside the panel's 1640.
    const int col = i % 3;
    const int row = i / 3;
    eng::RoundedImage* cell = kit::Panel(scene, p, fmt::format("ShopEntry{}", i), kTop,
                                         {-300.0f + 300.0f * static_cast<float>(col), -360.0f - 400.0f * row},
                                         {270, 370}, eng::Color::White(), 40);
    cell->raycastTarget = false;
    eng::GameObject* c = &cell->gameObject();
    auto* item = c->AddComponent<Plitme>();
    item->Image = kit::Picture(scene, c, fmt::format("ShopEntryPicture{}", i), kTop, {0, -20}, 220, nullptr);

    // No click action is given here; the entry receives the button through item->Button below. The
    // 25 is a first text that Plitme can replace through item->Text.
    eng::Button* buy = kit::TextButton(scene, c, fmt::format("ShopEntryButton{}", i), kBottom, {0, 20}, {230, 100},
                                       "25", kit::kAccent, nullptr, 48);
    eng::Text* label = buy->gameObject().GetComponentInChildren<eng::Text>();
    // Relies on TextButton putting a Button_Text_Image on the button, since bti is used below
    // without a test.
    auto* bti = buy->gameObject().GetComponent<Button_Text_Image>();
    // The coin inside the button's left end, clear of the price in the middle.
    eng::RoundedImage* priceMark = kit::Panel(scene, &buy->gameObject(), fmt::format("ShopEntryCoin{}", i),
                                              {0.0f, 0.5f}, {16, 0}, {56, 56}, eng::Color::Hex(0xFFD447), 28);
    priceMark->raycastTarget = false;
    bti->image = priceMark;
    item->Text = label;
    item->Button = bti;
    item->ButtonColor = kit::kAccent;
    item->TooDearColor = eng::Color::Hex(0xB9B2C2);
    shop->Plitmes.push_back(item);
  }
  panel->gameObject().SetActive(false);
}

// Both controls start hidden, as no panel is open yet. They stand in the top corners and end at
// -160, which is 20 above the options panel's top edge at -180.
void BuildResourcesAndBack(eng::Scene& scene, eng::GameObject* root) {
  eng::RoundedImage* res =
      kit::Panel(scene, root, "Main_Lo_Resource", {1.0f, 1.0f}, {-36, -40}, {330, 120}, kit::kInk.WithAlpha(0.75f), 50);
  res->raycastTarget = false;
  kit::Picture(scene, &res->gameObject(), "ResourceCoin", {0.0f, 0.5f}, {20, 0}, 72, board::Coin());
  eng::Text* gold =
      kit::Number(scene, &res->gameObject(), "ResourceGold", {1.0f, 0.5f}, {-24, 0}, {194, 100}, 56, kit::kCream);
  gold->alignment = eng::TextAnchor::MiddleRight;
  res->gameObject().AddComponent<Main_Lo_Resource>()->GoldText = gold;
  res->gameObject().SetActive(false);

  eng::Button* back = kit::TextButton(
      scene, root, "Main_Lo_Exit", {0.0f, 1.0f}, {36, -40}, {220, 120}, "Back", kit::kInk.WithAlpha(0.85f),
      [] {
        if (Popup* p = Popup::Instance()) p->ClosePopup_Lo(false);
      },
      52);
  back->gameObject().SetActive(false);
}

}  // namespace

// Order matters: BuildSceneBasics has to supply the Managers object and its FocusNavigator, which
// are used below without a test, and the managers are added before any screen is built.
void BuildLobbyScene(eng::Scene& scene) {
  BuildSceneBasics(scene);
  eng::GameObject* managers = scene.Find("Managers", true);
  managers->AddComponent<DataManager>();
  FillArt(*managers->AddComponent<UIManager>());
  managers->AddComponent<ScenePlaylist>();
  managers->AddComponent<HowToPlayOpener>();
  // The pages take the arrows and Enter for themselves.
  auto* navigator = managers->GetComponent<eng::FocusNavigator>();
  // The existing suspend test is copied into the new one before it is replaced, so both still
  // count: navigation pauses while the how-to pages are open or when the earlier test says so. The
  // earlier one may be empty, hence the check before the call.
  navigator->suspended = [others = navigator->suspended] { return HowToPlay::IsOpen() || (others && others()); };

  eng::GameObject* canvas = kit::Canvas(scene, "Canvas", 0);
  BuildMainScreen(scene, canvas);

  eng::GameObject* root = kit::PopupRoot(scene);
  BuildOptionsPanel(scene, root);
  BuildSoloPanel(scene, root);
  BuildVersusPanel(scene, root);
  BuildNetPanel(scene, root);
  BuildShopPanel(scene, root);
  BuildResourcesAndBack(scene, root);
  BuildHowToPanel(scene, root);
}

}  // namespace mergeduel
