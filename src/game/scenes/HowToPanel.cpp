/*
 * Builds the how-to-play panel and leaves it hidden. Each entry of the text table becomes a page
 * that fills the panel, with a title, a picture card and body text. The page number is also the
 * index that picks the card's illustration, so the order of the table and the order of the switch
 * in DrawPage must agree. A short-lived Drawing places the picture parts, measured from the centre
 * of its card. Pages, buttons and the page counter are then handed to the HowToPlay component on
 * the panel.
 */
#include "game/scenes/HowToPanel.hpp"

#include <fmt/format.h>

#include <string>

#include "game/art/ArtSprites.hpp"
#include "game/art/BoardArt.hpp"
#include "game/art/VersusArt.hpp"
#include "game/scenes/SceneKit.hpp"
#include "game/ui/HowToPlay.hpp"

namespace mergeduel {

namespace {

// Anchors as fractions of the parent, y up. Offsets from kTop are therefore negative to go down,
// and those from kBottom positive to go up.
const eng::Vec2 kTop{0.5f, 1.0f};
const eng::Vec2 kCentre{0.5f, 0.5f};
const eng::Vec2 kBottom{0.5f, 0.0f};
const eng::Color kGlassBack = eng::Color::Hex(0x2F3557);

// One page's illustration: a dark card like the match's backdrop, with pictures placed from its centre.
class Drawing {
 public:
  // The card's offset and height (150 and 760) go with the body text's offset of 940 in
  // BuildHowToPanel; change them together or the picture and the text can run into each other.
  Drawing(eng::Scene& scene, eng::GameObject* page, const std::string& name) : scene_(scene), name_(name) {
    eng::RoundedImage* card = kit::Panel(scene, page, name, kTop, {0, -150}, {900, 760}, kGlassBack, 50);
    card->raycastTarget = false;
    // Only borrowed: the parts are added under this object and stay in the scene after the Drawing
    // is gone.
    card_ = &card->gameObject();
  }

  // `pos` runs from the card's centre to the picture's own centre. The centred pivot makes that
  // so, and it also lets Arrow turn a picture in place without shifting it.
  eng::Image* Sprite(std::shared_ptr<eng::Sprite> sprite, eng::Vec2 pos, eng::Vec2 size, float alpha = 1.0f) {
    eng::RectTransform* r = kit::Rect(scene_, card_, Next(), kCentre, pos, size);
    r->pivot = {0.5f, 0.5f};
    auto* img = r->gameObject().AddComponent<eng::Image>();
    img->sprite = std::move(sprite);
    img->color = eng::Color::White().WithAlpha(alpha);
    img->raycastTarget = false;
    return img;
  }
  // A piece of character `c` (0 to 8), `size` across.
  eng::Image* Piece(int c, eng::Vec2 pos, float size, float alpha = 1.0f) {
    // Steps nine entries per character and takes the first of each run: c = 4 reads entry 36, c =
    // 8 entry 72.
    return Sprite(CharacterSprites()[static_cast<std::size_t>(c * 9)], pos, {size, size}, alpha);
  }
  // The container: glass, two walls and a floor, with the dashed drop line `lineFromTop` below its rim.
  void Container(eng::Vec2 centre, eng::Vec2 size, float lineFromTop) {
    Sprite(board::ContainerGlass(), centre, size);
    // Bar thickness. `size` is the inner opening, so the bars stand wholly outside it. On the
    // first page (centre x -200, width 360) the right wall's centre is -200 + 180 + 9 = -11.
    const float t = 18.0f;
    Sprite(board::Bar(), {centre.x - size.x / 2 - t / 2, centre.y}, {t, size.y + t});
    Sprite(board::Bar(), {centre.x + size.x / 2 + t / 2, centre.y}, {t, size.y + t});
    // Two thicknesses wider than the opening, so the floor runs under both walls and closes the
    // corners.
    Sprite(board::Bar(), {centre.x, centre.y - size.y / 2 - t / 2}, {size.x + 2 * t, t});
    // Measured down from the rim: on the first page -10 + 280 - 90 = 180, which leaves the waiting
    // piece at 240, 90 across, clear above it.
    Sprite(board::DashedLine(), {centre.x, centre.y + size.y / 2 - lineFromTop}, {size.x, 10});
  }
  // An arrow pointing along `degrees` (0 right, 90 down).
  void Arrow(eng::Vec2 pos, float size, float degrees) {
    // Interface rotations turn counter-clockwise, as y points up.
    Sprite(board::Arrow(), pos, {size, size})->gameObject().transform().SetLocalRotation(-degrees);
  }
  // Placed by its centre like Sprite, so captions and pictures share one set of coordinates. The
  // text is returned for callers that restyle it, as the countdown on the overflow page does.
  eng::Text* Caption(const std::string& text, eng::Vec2 pos, eng::Vec2 size, float font, eng::Color color) {
    eng::Text* t = kit::Label(scene_, card_, Next(), kCentre, pos, size, text, font, color);
    t->rectTransform()->pivot = {0.5f, 0.5f};
    t->outlineColor = kit::kInk;
    t->outlineWidth = 4.0f;
    t->ShrinkToFitOneLine();
    return t;
  }

 private:
  // Pictures and captions draw on the same counter, so names within a card don't repeat:
  // HowToPicture0Part0, HowToPicture0Part1 and so on. Inserting a part renumbers those after it.
  std::string Next() { return fmt::format("{}Part{}", name_, parts_++); }
  eng::Scene& scene_;
  std::string name_;
  eng::GameObject* card_ = nullptr;
  int parts_ = 0;
};

struct PageText {
  const char* title;
  const char* body;
};

// What each page says, in the order the pages turn.
constexpr PageText kPages[] = {
    {"Drop and merge",
     "Press on the board, drag to aim and let go to drop (or Left/Right and Space). Two equal pieces that touch "
     "become one piece of the next level. With \"3 Merge\" three must touch; with \"???\" three touch and the two "
     "others stay, weakened."},
    {"Your score",
     "A board's score is the worth of the pieces lying on it right now. Bigger pieces are worth more, but a merge "
     "turns several pieces into one, so a merge can lower the score. The best solo score is kept for each merge "
     "rule."},
    {"Don't overflow",
     "A piece resting above the red dashed line starts a countdown. Six seconds there and the match is over. "
     "Every clock reads seconds and hundredths: 05:42 is 5 seconds and 42 hundredths."},
    {"Duel: attack and defence",
     "In a versus match you and the computer fill a board each. Every merge adds to your attack; merges in quick "
     "succession multiply it. Your defence grows with your attack, to about half of it."},
    {"The clash clock",
     "When NEXT CLASH reaches 00:00 the bigger attack hits the other side with the difference. A defence of more "
     "than twice the hit holds; otherwise it breaks and half-transparent attack pieces rain onto that board. They "
     "score nothing until they have merged twice. This clock reads seconds and hundredths too."},
    {"Four items",
     "Every clash earns the attacker ATK; a defence that holds earns DEF. Spend them under your board: lower the "
     "computer's ceiling, grow its pieces, or undo either on your own board."},
    {"The shop",
     "Shop opens the shop in any match and pauses it. Pay with pieces from your board: under each entry, \"3/2\" "
     "means you have 3 such pieces and it costs 2. What you take leaves the board when you close."},
};

// Cases 0 to 5 match the first six entries of kPages and the default draws the seventh, the shop.
// An entry added at the end would get the shop picture too until it has a case of its own.
void DrawPage(Drawing& d, int page) {
  const eng::Color cream = kit::kCream;
  switch (page) {
    case 0: {
      d.Container({-200, -10}, {360, 560}, 90);
      d.Sprite(board::DottedColumn(), {-160, 90}, {10, 280});
      d.Piece(2, {-160, 240}, 90);  // waiting above the line
      d.Arrow({-95, 240}, 60, 0);
      // Centres 95 apart, the same as the pieces' width, so the equal pair is seen touching.
      d.Piece(1, {-285, -225}, 95);
      d.Piece(1, {-190, -225}, 95);
      d.Piece(4, {-90, -215}, 110);
      // Beside it: two equal pieces become the next one.
      d.Piece(3, {140, 120}, 110);
      d.Piece(3, {250, 120}, 110);
      d.Arrow({195, -5}, 80, 90);
      // One level above the pair, and centred under it: x = 195 is midway between 140 and 250.
      d.Piece(4, {195, -150}, 170);
      break;
    }
    case 1: {
      d.Piece(2, {-300, 60}, 120);
      d.Piece(2, {-180, 60}, 120);
      d.Arrow({-70, 60}, 80, 0);
      d.Piece(3, {60, 60}, 150);
      d.Caption("worth more each, fewer of them", {0, -120}, {820, 70}, 44, cream);
      for (int c = 0; c < 9; ++c) {
        // Sizes grow from 40 to 112. Adding half the size to y keeps all the lower edges at -260,
        // and the quarter in x widens the steps from 90 to 92.25. The last piece ends at 368 + 56
        // = 424, inside the card's half width of 450.
        const float size = 40.0f + 9.0f * static_cast<float>(c);
        d.Piece(c, {-380.0f + 90.0f * static_cast<float>(c) + size / 4, -260.0f + size / 2}, size);
      }
      d.Caption("SCORE", {280, 250}, {240, 60}, 40, cream.WithAlpha(0.8f));
      d.Caption("1,234", {280, 180}, {300, 90}, 72, cream);
      break;
    }
    case 2: {
      d.Container({-160, -30}, {380, 560}, 120);
      const int pile[] = {5, 4, 6, 3, 5, 2, 4};
      // Four pieces form the bottom row and three the next, which is 125 higher and shifted 40
      // right to sit over the gaps. Odd ones are raised by 10 so the rows look less even.
      for (int i = 0; i < 7; ++i) {
        d.Piece(pile[i],
                {-290.0f + 90.0f * static_cast<float>(i % 4) + 40.0f * static_cast<float>(i / 4),
                 -230.0f + 125.0f * static_cast<float>(i / 4) + 10.0f * static_cast<float>(i % 2)},
                120);
      }
      // The line lies at -30 + 280 - 120 = 130, so this piece's centre at 150 is above it.
      d.Piece(7, {-150, 150}, 150);  // resting above the line
      // The same reading that the page's text explains; change both together.
      eng::Text* clock = d.Caption("05:42", {230, 100}, {360, 140}, 110, kit::kDanger);
      clock->outlineColor = eng::Color::White();
      d.Caption("seconds : hundredths", {230, -10}, {380, 60}, 36, cream);
      d.Arrow({60, 120}, 70, 180);
      break;
    }
    case 3: {
      // Your board's merges feed your score card: attack, and the defence that follows it.
      d.Caption("YOU", {-220, 300}, {200, 60}, 44, cream);
      d.Container({-220, -30}, {320, 500}, 70);
      d.Piece(3, {-265, -220}, 100);
      d.Piece(3, {-175, -220}, 100);
      d.Sprite(versusart::EffectPicture(0), {-220, -80}, {130, 130});
      d.Arrow({-10, 20}, 80, 0);
      d.Sprite(versusart::CurrencyIcon(0), {130, 150}, {100, 100});
      d.Caption("ATTACK", {300, 175}, {240, 56}, 42, kit::kAccent);
      d.Caption("24", {300, 115}, {240, 70}, 64, cream);
      d.Sprite(versusart::CurrencyIcon(1), {130, -90}, {100, 100});
      d.Caption("DEFENCE", {300, -65}, {240, 56}, 42, kit::kCalm);
      // Roughly half of the 24 above, as the page's text says of defence.
      d.Caption("13", {300, -125}, {240, 70}, 64, cream);
      break;
    }
    case 4: {
      d.Caption("NEXT CLASH", {0, 310}, {400, 50}, 36, cream.WithAlpha(0.8f));
      d.Caption("00:00", {0, 230}, {360, 110}, 96, cream);
      d.Container({180, -120}, {380, 400}, 60);
      for (int i = 0; i < 5; ++i) {
        // Half alpha shows these as attack pieces, as the text describes them. Every second one is
        // 45 lower, and its arrow uses the same stagger to stay 60 above it.
        d.Piece(i % 3, {60.0f + 60.0f * static_cast<float>(i), 40.0f - 45.0f * static_cast<float>(i % 2)}, 70, 0.5f);
        d.Arrow({60.0f + 60.0f * static_cast<float>(i), 100.0f - 45.0f * static_cast<float>(i % 2)}, 34, 90);
      }
      d.Piece(4, {110, -260}, 110);
      d.Piece(5, {240, -255}, 120);
      d.Sprite(versusart::CurrencyIcon(0), {-270, 40}, {120, 120});
      d.Arrow({-150, 40}, 90, 0);
      d.Sprite(versusart::EffectPicture(0), {-270, -180}, {200, 200});
      break;
    }
    case 5: {
      // Listed in display order, which is not the order of the icon numbers. The two ATK items
      // must come first, since the loop picks row and price colour by position. Prices are plain
      // text and don't follow a change in the game's costs.
      const struct {
        int item;
        const char* caption;
        const char* price;
      } items[] = {{0, "Drop ceiling", "5 ATK"},
                   {2, "Grow theirs", "3 ATK"},
                   {1, "Lift ceiling", "5 DEF"},
                   {3, "Shrink mine", "3 DEF"}};
      for (int i = 0; i < 4; ++i) {
        const float x = i % 2 == 0 ? -210.0f : 210.0f;
        const float y = i < 2 ? 190.0f : -170.0f;
        d.Sprite(versusart::ItemIcon(items[i].item), {x, y + 30}, {150, 150});
        d.Caption(items[i].caption, {x, y - 80}, {380, 56}, 42, cream);
        d.Caption(items[i].price, {x, y - 135}, {300, 50}, 38, i < 2 ? kit::kAccent : kit::kCalm);
      }
      break;
    }
    default: {
      const eng::Color white = eng::Color::White();
      d.Caption("Level up", {-220, 270}, {360, 60}, 46, cream);
      d.Piece(8, {-220, 160}, 130);
      d.Caption("Shrink", {220, 270}, {360, 60}, 46, cream);
      d.Piece(0, {220, 160}, 110);
      d.Piece(5, {-300, -40}, 70);
      // Same example as in the page's text: three owned, two asked.
      d.Caption("3/2", {-170, -40}, {180, 70}, 56, white);
      d.Arrow({-40, -40}, 60, 0);
      d.Caption("have 3, costs 2", {200, -40}, {360, 60}, 42, kit::kAccent);
      d.Caption("Remove: one more piece of a low level leaves", {0, -200}, {840, 56}, 40, cream);
      d.Caption("Shop", {0, -290}, {200, 70}, 50, eng::Color::Hex(0x5CC36F));
      break;
    }
  }
}

}  // namespace

// Adds the panel under `root`. It is inactive on return, so it has to be activated before it can
// be seen.
void BuildHowToPanel(eng::Scene& scene, eng::GameObject* root) {
  eng::RoundedImage* panel = kit::Panel(scene, root, "Main_HowTo", kCentre, {0, 0}, {1000, 2000}, kit::kCream, 60);
  eng::GameObject* p = &panel->gameObject();
  auto* howTo = p->AddComponent<HowToPlay>();

  int index = 0;
  for (const PageText& text : kPages) {
    // All pages cover the same area and none is hidden here; HowToPlay receives them in reading
    // order through Pages.
    eng::GameObject* page = &kit::Fill(scene, p, fmt::format("HowToPage{}", index))->gameObject();
    kit::Label(scene, page, fmt::format("HowToTitle{}", index), kTop, {0, -40}, {900, 100}, text.title, 68, kit::kInk)
        ->ShrinkToFitOneLine();
    // A fresh Drawing per page restarts the part count; the page number in the name keeps parts of
    // different pages apart.
    Drawing drawing(scene, page, fmt::format("HowToPicture{}", index));
    DrawPage(drawing, index);
    eng::Text* body = kit::Label(scene, page, fmt::format("HowToText{}", index), kTop, {0, -940}, {880, 640}, text.body,
                                 44, kit::kInk.WithAlpha(0.85f), false);
    body->alignment = eng::TextAnchor::UpperLeft;
    body->lineSpacing = 1.15f;
    howTo->Pages.push_back(page);
    ++index;
  }

  howTo->PageNumber =
      kit::Label(scene, p, "HowToPageNumber", kBottom, {0, 200}, {300, 60}, "1 / 1", 40, kit::kInk.WithAlpha(0.6f));
  // The three buttons share one row with 40 between them: edges at -450 to -170, -130 to 130 and
  // 170 to 450.
  howTo->BackButton =
      kit::TextButton(scene, p, "HowToBackButton", kBottom, {-310, 40}, {280, 140}, "Back", kit::kCalm, nullptr, 60);
  howTo->CloseButton = kit::TextButton(scene, p, "HowToCloseButton", kBottom, {0, 40}, {260, 140}, "Close",
                                       kit::kInk.WithAlpha(0.75f), nullptr, 56);
  howTo->NextButton =
      kit::TextButton(scene, p, "HowToNextButton", kBottom, {310, 40}, {280, 140}, "Next", kit::kAccent, nullptr, 60);
  // Looked up beneath the finished button, so it relies on TextButton putting its caption there.
  howTo->NextCaption = howTo->NextButton->gameObject().GetComponentInChildren<eng::Text>();
  p->SetActive(false);
}

}  // namespace mergeduel
