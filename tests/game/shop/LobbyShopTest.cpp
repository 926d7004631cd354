/*
 * Plays through the picture shop: buying, selecting, hiding surplus entries and showing which ones
 * the balance cannot cover. Most tests build a small panel by hand, click its buttons directly and
 * compare the entries as short words, along with the sounds played and the save store. The store
 * outlives a scene, so tests set gold and ownership before opening the panel, or change them
 * afterwards to see it follow. Some use a second connection to the save file to tell what was
 * really written from what the session remembers. The last two run in the full lobby, where layout
 * and drawn pixels count.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "engine/audio/AudioManager.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/render/Texture.hpp"
#include "engine/store/Stores.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/UiSpace.hpp"
#include "game/art/UIManager.hpp"
#include "game/shell/DataManager.hpp"
#include "game/shop/Main_Lo_Shop.hpp"
#include "game/shop/Plitme.hpp"
#include "game/ui/Button_Text_Image.hpp"
#include "support/GameFixture.hpp"

namespace mergeduel {

namespace {

using Strings = std::vector<std::string>;

// The tests fill this by position, as in {4, shopFirst, {}}, so the order of the fields matters.
struct ShopSetup {
  int entries = 4;
  bool shopFirst = true;  // the panel starts before the data manager
  Strings art;            // picture keys; empty: the game's own art
};

class LobbyShopTest : public test::GameFixture {
 protected:
  // Builds the panel and returns the one in the scene just loaded. Every call loads a new scene,
  // so panels returned earlier must not be used again.
  Main_Lo_Shop& Open(const ShopSetup& setup = {}) {
    LoadScene([setup](eng::Scene& s) {
      // Called either before or after the panel is created, never both. The order of creation is
      // what makes one or the other start first, and the shop has to come up the same either way.
      auto managers = [&] {
        eng::GameObject* m = s.CreateObject("Managers");
        m->AddComponent<DataManager>();
        auto* ui = m->AddComponent<UIManager>();
        if (setup.art.empty()) {
          FillArt(*ui);
        } else {
          // One white pixel is enough here, because these tests compare sprites by name and not by
          // look.
          const std::uint8_t pixel[4] = {255, 255, 255, 255};
          for (const auto& key : setup.art)
            ui->AllImages.push_back(eng::MakeSprite(key, eng::Texture::FromRGBA(1, 1, pixel)));
        }
      };
      if (!setup.shopFirst) managers();
      eng::GameObject* panel = s.CreateObject("Main_Lo_Shop");
      panel->AddComponent<eng::RectTransform>();
      auto* shop = panel->AddComponent<Main_Lo_Shop>();
      for (int i = 0; i < setup.entries; ++i) {
        eng::GameObject* e = s.CreateObject("Plitme" + std::to_string(i), panel);
        e->AddComponent<eng::RectTransform>();
        auto* entry = e->AddComponent<Plitme>();
        eng::GameObject* picture = s.CreateObject("Picture", e);
        picture->AddComponent<eng::RectTransform>();
        // The links between an entry and its parts are set by hand before the scene starts. The
        // helpers below follow them without null checks, so a new part read there must be linked
        // here too.
        entry->Image = picture->AddComponent<eng::Image>();

        eng::GameObject* b = s.CreateObject("Button", e);
        b->AddComponent<eng::RectTransform>();
        auto* outline = b->AddComponent<eng::RoundedImage>();
        auto* button = b->AddComponent<eng::Button>();
        auto* bti = b->AddComponent<Button_Text_Image>();
        bti->button = button;
        bti->Outline = outline;
        bti->Color32s = {mergeduel::kPanelOutline, mergeduel::kAccent};
        eng::GameObject* label = s.CreateObject("Label", b);
        label->AddComponent<eng::RectTransform>();
        entry->Text = label->AddComponent<eng::Text>();
        eng::GameObject* coin = s.CreateObject("Coin", b);
        coin->AddComponent<eng::RectTransform>();
        bti->image = coin->AddComponent<eng::RoundedImage>();
        entry->Button = bti;
        // The position in this list is the index Click takes and, within a group, the last number
        // of the ownership key: entry 2 of group 0 is saved as P_0_2.
        shop->Plitmes.push_back(entry);
      }
      if (setup.shopFirst) managers();
    });
    // Drops whatever sounded during loading, so the first Played() reports what the test itself
    // caused.
    eng::AudioManager::Get().ClearPlayed();
    return *scene().FindObjectOfType<Main_Lo_Shop>(true);
  }

  // One word per entry: "hidden", or its label, " locked" when it cannot be clicked, " $" with the price mark.
  static Strings States(const Main_Lo_Shop& shop) {
    Strings out;
    for (const Plitme* p : shop.Plitmes) {
      // Tested first, so a hidden entry's leftover label or lock is not reported.
      if (!p->gameObject().activeSelf()) {
        out.push_back("hidden");
        continue;
      }
      std::string s = p->Text->text;
      if (!p->Button->button->interactable) s += " locked";
      if (p->Button->image->gameObject().activeSelf()) s += " $";
      out.push_back(s);
    }
    return out;
  }
  static Strings Pictures(const Main_Lo_Shop& shop) {
    Strings out;
    for (const Plitme* p : shop.Plitmes) {
      // Hidden entries are left out, so the result can be shorter than the panel's list and its
      // positions then match just the visible entries.
      if (p->gameObject().activeSelf()) out.push_back(p->Image->sprite ? p->Image->sprite->name : "none");
    }
    return out;
  }
  // Reading empties the record: each call returns the sounds since the last one. Tests also call
  // it for that effect alone, to discard sounds they do not judge.
  static Strings Played() {
    Strings out;
    for (const auto& p : eng::AudioManager::Get().played()) out.push_back(p.name);
    eng::AudioManager::Get().ClearPlayed();
    return out;
  }
  // Goes straight to the button, without a screen position, so it can also be aimed at a locked or
  // hidden entry.
  static void Click(Main_Lo_Shop& shop, int i) { shop.Plitmes[static_cast<std::size_t>(i)]->Button->button->Click(); }
  static eng::KeyValueStore& save() { return eng::Stores::Save(); }
  // Bounds of the first active object called `name`, in canvas units.
  eng::Rect ReferenceRect(const std::string& name) {
    eng::GameObject* g = eng::ui::FindActiveByName(scene(), name);
    // This check does not end the test, so the empty rectangle below keeps a missing object from
    // being dereferenced.
    EXPECT_NE(g, nullptr) << name;
    return g ? g->GetComponent<eng::RectTransform>()->ReferenceRect() : eng::Rect{};
  }
};

// With an empty save, entry 0 is owned and in use, hence locked and without a price; the others
// cost 25.
const Strings kFresh = {"Used locked", "25 $", "25 $", "25 $"};

TEST_F(LobbyShopTest, FreshInstallWhicheverStartsFirst) {
  for (bool shopFirst : {true, false}) {
    SCOPED_TRACE(shopFirst ? "panel first" : "data manager first");
    Main_Lo_Shop& shop = Open({4, shopFirst, {}});
    EXPECT_EQ(States(shop), kFresh);
    EXPECT_EQ(Pictures(shop), (Strings{"000", "001", "002", "003"}));
    for (const Plitme* p : shop.Plitmes) EXPECT_EQ(p->MainLoShop, &shop);
    Click(shop, 0);
    EXPECT_TRUE(Played().empty()) << "the entry in use does not click";
  }
}

TEST_F(LobbyShopTest, BuyingNeedsTheFullPrice) {
  const Strings kPaid = {"Pop sound 1", "Cash register 2"};
  const Strings kRefused = {"Pop sound 1", "UI_Error_Double_Note_Down_Deep_stereo"};
  struct Case {
    int gold, left;
    Strings states, sounds;
  };
  // Exactly the price is enough: 25 leaves 0 and turns entry 2 into "Select". At 24 the gold, the
  // labels and the ownership key all stay as they were, and the error sound replaces the cash
  // register.
  const Case cases[] = {
      {25, 0, {"Used locked", "25 $", "Select", "25 $"}, kPaid},
      {24, 24, kFresh, kRefused},
      {0, 0, kFresh, kRefused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gold);
    // The store carries over from one case to the next. Without this, the purchase made with 25
    // gold would leave entry 2 owned in the cases that expect a refusal.
    save().DeleteKey("P_0_2");
    save().SetInt("Gold", c.gold);
    Main_Lo_Shop& shop = Open();
    Click(shop, 2);
    EXPECT_EQ(Played(), c.sounds) << "one pop only: the button's own sound gave way to the entry's";
    EXPECT_EQ(save().GetInt("Gold", -1), c.left);
    // Unchanged gold marks the refused cases, where no ownership may be saved.
    EXPECT_EQ(save().GetInt("P_0_2", 0), c.left == c.gold ? 0 : 1);
    EXPECT_EQ(States(shop), c.states);
    EXPECT_EQ(DataManager::Instance()->ProfileImageNb, 0) << "buying does not select";
  }
}

TEST_F(LobbyShopTest, APurchaseIsSavedWhole) {
  save().SetInt("Gold", 30);
  Main_Lo_Shop& shop = Open();
  // The picture's row cannot be written: the gold must stay on the file with it.
  const std::string file = save().file().string();
  // A separate connection sees what has been committed to the file, not what the game's store
  // holds in memory.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "CREATE TRIGGER refuse BEFORE INSERT ON kv WHEN NEW.key = 'P_0_1' "
                         "BEGIN SELECT RAISE(ABORT, 'no room'); END;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  Click(shop, 1);
  EXPECT_EQ(States(shop), (Strings{"Used locked", "Select", "25 $", "25 $"})) << "the session has its picture";
  // Asks the file directly and gives -1 when the row is missing, so "never written" differs from a
  // stored 0.
  auto onFile = [&](const char* key) {
    int v = -1;
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, (std::string("SELECT ival FROM kv WHERE key = '") + key + "'").c_str(), -1, &s, nullptr);
    if (sqlite3_step(s) == SQLITE_ROW) v = sqlite3_column_int(s, 0);
    sqlite3_finalize(s);
    return v;
  };
  // Not 5: if the gold were saved without the picture, a crash at this point would cost the player
  // 25 for nothing.
  EXPECT_EQ(onFile("Gold"), 30);
  EXPECT_EQ(onFile("P_0_1"), -1);

  // The trigger has to go first, or the next save would be refused in the same way.
  ASSERT_EQ(sqlite3_exec(db, "DROP TRIGGER refuse", nullptr, nullptr, nullptr), SQLITE_OK);
  // This call sets the selected picture alone, yet the file must now also show 30 - 25 = 5 gold
  // and the owned picture, left over from the failed save.
  DataManager::Instance()->SetProfileImage(0, 1);  // the next save takes the purchase along
  EXPECT_EQ(onFile("Gold"), 5);
  EXPECT_EQ(onFile("P_0_1"), 1);
  sqlite3_close(db);
}

TEST_F(LobbyShopTest, APictureAnotherCopyBoughtMeanwhileIsSelectedNotPaidAgain) {
  save().SetInt("Gold", 100);
  Main_Lo_Shop& shop = Open();
  ASSERT_EQ(States(shop), kFresh);
  // A second copy of the game on the same folder buys entry 1 while this shop still offers it.
  auto other = eng::KeyValueStore::Open(save().file(), "save");
  // Gold and ownership are changed in one batch, as a real purchase would be: 100 - 25 = 75.
  ASSERT_TRUE(other->Change([](eng::KeyValueStore::Batch& b) {
    b.SetInt("Gold", b.GetInt("Gold", 0) - Plitme::kPrice);
    b.SetInt("P_0_1", 1);
    return true;
  }));

  // The label still says 25, so the click has to look at the saved ownership rather than trust
  // what is displayed. It then selects the picture, with no cash register sound.
  Click(shop, 1);
  EXPECT_EQ(save().GetInt("Gold", -1), 75) << "paid once, by the other copy";
  EXPECT_EQ(Played(), Strings{"Pop sound 1"}) << "selected, as a click on Select";
  EXPECT_EQ(States(shop), (Strings{"Select", "Used locked", "25 $", "25 $"}));
  EXPECT_EQ(DataManager::Instance()->ProfileImageNb, 1);
  EXPECT_EQ(save().GetInt("ProfileImageNb", -1), 1);

  Click(shop, 2);
  EXPECT_EQ(save().GetInt("Gold", -1), 50) << "a picture nobody owns is still paid for";
  other->Refresh();
  EXPECT_EQ(other->GetInt("Gold", -1), 50);
}

TEST_F(LobbyShopTest, SelectingMovesUsedAndSurvivesARestart) {
  save().SetInt("Gold", 60);
  Main_Lo_Shop& shop = Open();
  // Two purchases take 60 down to 10. Neither selects anything, so entry 0 stays in use.
  Click(shop, 1);
  Click(shop, 3);
  ASSERT_EQ(States(shop), (Strings{"Used locked", "Select", "25 $", "Select"}));
  EXPECT_EQ(save().GetInt("Gold", -1), 10);
  Played();

  // The second click on entry 3 finds it owned and selects it, which frees entry 0 for selection.
  Click(shop, 3);
  EXPECT_EQ(Played(), Strings{"Pop sound 1"});
  EXPECT_EQ(States(shop), (Strings{"Select", "Select", "25 $", "Used locked"}));
  EXPECT_EQ(DataManager::Instance()->ProfileImageName, 0);
  EXPECT_EQ(DataManager::Instance()->ProfileImageNb, 3);

  const Strings kAfter = {"Select", "Select", "25 $", "Used locked"};
  for (bool shopFirst : {true, false}) {
    SCOPED_TRACE(shopFirst ? "panel first" : "data manager first");
    StartEngine();
    Main_Lo_Shop& again = Open({4, shopFirst, {}});
    EXPECT_EQ(States(again), kAfter) << "owned pictures never ask for gold again";
    EXPECT_EQ(save().GetInt("Gold", -1), 10);
  }

  Main_Lo_Shop& last = Open();
  // Entry 0 was never bought, yet it can be taken back into use without paying.
  Click(last, 0);
  EXPECT_EQ(States(last), (Strings{"Used locked", "Select", "25 $", "Select"}));
  EXPECT_EQ(save().GetInt("ProfileImageNb", -1), 0);
}

TEST_F(LobbyShopTest, SurplusEntriesHideAndComeBack) {
  // The first two digits of a key give the group and the last one the picture. Group 0 has two
  // pictures here and group 1 has three, so four entries are more than either needs.
  Main_Lo_Shop& shop = Open({4, true, {"000", "001", "010", "011", "012"}});
  EXPECT_EQ(States(shop), (Strings{"Used locked", "25 $", "hidden", "hidden"}));

  // No entry is "Used" in group 1, because the picture in use is number 0 of group 0.
  shop.ButtonSetup(1);
  EXPECT_EQ(States(shop), (Strings{"25 $", "25 $", "25 $", "hidden"}));
  EXPECT_EQ(Pictures(shop), (Strings{"010", "011", "012"}));

  // Gold arrives after the panel was opened, and the click has to count it. The purchase is saved
  // under the group on show, P_1_2, not P_0_2.
  save().SetInt("Gold", 25);
  Click(shop, 2);
  EXPECT_EQ(save().GetInt("P_1_2", 0), 1);
  Played();
  EXPECT_EQ(States(shop), (Strings{"25 $", "25 $", "Select", "hidden"}));

  shop.ButtonSetup(0);
  EXPECT_EQ(States(shop), (Strings{"Used locked", "25 $", "hidden", "hidden"}));
  EXPECT_EQ(Pictures(shop), (Strings{"000", "001"}));
  Click(shop, 2);  // switched off with its entry
  // The silence is the telling part: gold is already 0, so a purchase attempt would be refused
  // anyway, but with the error sound.
  EXPECT_TRUE(Played().empty());
  EXPECT_EQ(save().GetInt("Gold", -1), 0);
}

TEST_F(LobbyShopTest, EntriesTheBalanceCannotPayForLookSoAndFollowIt) {
  // Two clearly different colours are set on every entry, so the fill read back tells which one
  // was applied.
  const eng::Color kUsual = eng::Color::Hex(0xFF9F43);
  const eng::Color kDear = eng::Color::Hex(0xB9B2C2);
  save().SetInt("Gold", 24);
  Main_Lo_Shop& shop = Open();
  for (Plitme* p : shop.Plitmes) {
    p->ButtonColor = kUsual;
    p->TooDearColor = kDear;
  }
  // A frame is stepped first, because entries take on their look as frames run. "dear" needs both
  // the flag and the colour; a flag without its colour, or any third colour, gives "?".
  auto looks = [&] {
    Step();
    Strings out;
    for (const Plitme* p : shop.Plitmes) {
      const eng::Color fill = p->Button->Outline->color;
      out.push_back(p->IsTooDear() && fill == kDear ? "dear" : fill == kUsual ? "usual" : "?");
    }
    return out;
  };
  EXPECT_EQ(looks(), (Strings{"usual", "dear", "dear", "dear"})) << "the entry in use costs nothing";

  save().SetInt("Gold", 25);  // gold changed elsewhere while the panel is open
  // 25 covers any single entry, so none is dear, although it would not pay for all three.
  EXPECT_EQ(looks(), (Strings{"usual", "usual", "usual", "usual"}));
  Click(shop, 1);
  EXPECT_EQ(save().GetInt("Gold", -1), 0);
  EXPECT_EQ(looks(), (Strings{"usual", "usual", "dear", "dear"})) << "owned is never dear";

  Click(shop, 2);  // still clickable, and still refused with the error sound
  // The sounds were not read after the purchase, so both clicks are listed: the first two belong
  // to entry 1, the last two to the refused entry 2.
  EXPECT_EQ(Played(),
            (Strings{"Pop sound 1", "Cash register 2", "Pop sound 1", "UI_Error_Double_Note_Down_Deep_stereo"}));
}

TEST_F(LobbyShopTest, TheLobbysPriceMarksSitInsideTheirButtons) {
  LoadScene("LobbyScene");
  Step(5);
  Tap("ShopButton");
  Step(60);
  // Starts at 1 because entry 0 is in use on a fresh save and shows no price mark, so there would
  // be no active coin to find.
  for (int i = 1; i < 9; ++i) {
    const eng::Rect coin = ReferenceRect("ShopEntryCoin" + std::to_string(i));
    const eng::Rect button = ReferenceRect("ShopEntryButton" + std::to_string(i));
    EXPECT_TRUE(coin.x >= button.x && coin.y >= button.y && coin.x + coin.width <= button.x + button.width &&
                coin.y + coin.height <= button.y + button.height)
        << "entry " << i;
  }
}

// On its white card, an entry the balance cannot pay for is drawn fainter than the same entry once it can.
TEST_F(LobbyShopTest, TheLobbyDimsAPictureTheBalanceCannotPayFor) {
  save().SetInt("Gold", 24);
  LoadScene("LobbyScene");
  Step(5);
  Tap("ShopButton");
  Step(60);
  // How far the picture stands out from white, summed over its rectangle.
  eng::Renderer& r = eng::Renderer::Get();
  auto ink = [&] {
    // The pixels must come from a frame drawn after the latest change, so every measurement draws
    // its own.
    r.RenderNow();
    const eng::Rect area = ReferenceRect("ShopEntryPicture1");
    // Pixels per canvas unit, the canvas being 1080 wide: a window 540 pixels wide gives 0.5.
    const float k = static_cast<float>(r.width()) / 1080.0f;
    double sum = 0.0;
    // Canvas y runs up from the bottom and pixel rows run down from the top, so the rectangle is
    // flipped within the height of 2280. With y 1000, height 200 and k 0.5, the rows are 540 to
    // 639.
    for (int y = static_cast<int>((2280.0f - area.y - area.height) * k); y < static_cast<int>((2280.0f - area.y) * k);
         ++y) {
      for (int x = static_cast<int>(area.x * k); x < static_cast<int>((area.x + area.width) * k); ++x) {
        const eng::Color c = r.ReadPixel(x, y);
        // A white pixel adds 0 and a black one 3, so the card around the picture hardly counts.
        sum += 3.0 - c.r - c.g - c.b;
      }
    }
    return sum;
  };
  const double dear = ink();
  // One more gold reaches the price exactly. The two frames give the open entry time to change its
  // look before it is measured again.
  save().SetInt("Gold", 25);
  Step(2);
  const double affordable = ink();
  // Both sums cover the same rectangle, so their ratio does not depend on the window size. A
  // picture drawn the same both times would give a ratio of 1 and fail.
  EXPECT_LT(dear, 0.75 * affordable) << "dear " << dear << ", affordable " << affordable;
}

}  // namespace

}  // namespace mergeduel
