// The in-match shop in the real solo scene: opening through the navigator, the six entries and their seeded
// prices, taking and releasing, the greyed entries, and what closing applies and removes, read back through
// the match controller, the pieces and the trace.

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Log.hpp"
#include "engine/core/Trace.hpp"
#include "engine/input/Input.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"
#include "game/art/CharacterImage.hpp"
#include "game/art/MasterImage.hpp"
#include "game/art/UIManager.hpp"
#include "game/match/MatchFixture.hpp"
#include "game/match/OverTimerText.hpp"
#include "game/shop/Price.hpp"
#include "game/shop/Shop.hpp"
#include "game/shop/ShopItem.hpp"
#include "game/ui/Button_Text_Image.hpp"
#include "game/ui/Popup.hpp"

namespace mergeduel {

namespace {

// Trace lines while it lives.
class TraceLines {
 public:
  TraceLines() {
    eng::Trace::SetSink([this](std::string_view line) { lines_.emplace_back(line); });
  }
  ~TraceLines() { eng::Trace::SetSink({}); }
  TraceLines(const TraceLines&) = delete;
  TraceLines& operator=(const TraceLines&) = delete;

  std::vector<std::string> Of(const std::string& event) const {
    std::vector<std::string> out;
    for (const auto& l : lines_) {
      if (l.find("\"event\":\"" + event + "\"") != std::string::npos) out.push_back(l);
    }
    return out;
  }
  void Clear() { lines_.clear(); }

 private:
  std::vector<std::string> lines_;
};

// A number field of a trace line.
double Number(const std::string& line, const std::string& field) {
  std::smatch m;
  const std::regex re("\"" + field + "\":(-?[0-9.e+-]+)");
  EXPECT_TRUE(std::regex_search(line, m, re)) << line << " has no " << field;
  return std::stod(m[1].str());
}

class ShopTest : public matchtest::MatchFixture {
 protected:
  void SetUp() override {
    MatchFixture::SetUp();
    LoadShop();
  }
  void LoadShop() {
    LoadSolo();
    popup = Popup::Instance();
    shop = popup->FindObject("Main_Shop")->GetComponent<Shop>();
    ASSERT_NE(shop, nullptr);
  }

  void Open() {
    popup->OpenPopup("Main_Shop");
    Step(2);
    ASSERT_EQ(shop->ShopItems.size(), 6u);
  }
  // Closes and lets the panel animate out.
  void Close() {
    shop->CloseShop();
    Step(30);
  }
  ShopItem& Entry(int i) { return *shop->ShopItems[static_cast<std::size_t>(i)].get(); }
  void Click(ShopItem& item) { ASSERT_TRUE(item.button->button->Click()); }

  // Pieces that cover `price` exactly, out of each other's reach.
  std::vector<Circle*> PiecesFor(const PriceList& price) {
    std::vector<Circle*> out;
    for (const auto& [level, count] : price) {
      for (int i = 0; i < count; ++i) out.push_back(Loose(level));
    }
    return out;
  }
  Circle* Loose(int level, bool player = true) { return Piece(level, Parking(loose_++), player); }
  static std::string TagText(const Price* p) { return p->PriceText->text; }

  Popup* popup = nullptr;
  Shop* shop = nullptr;

 private:
  int loose_ = 0;
};

TEST_F(ShopTest, OpensPausedWithSixFreshEntriesForTheSidesLevels) {
  for (const int e : {0, 1, 3}) {
    SCOPED_TRACE(e);
    lm->playLevel.LvExpansion = e;
    lm->Prices[4] = 1;  // left over from nowhere: an opening starts with no reservation
    TraceLines trace;
    Open();
    EXPECT_TRUE(lm->IsPause);
    EXPECT_TRUE(lm->Prices.empty());
    EXPECT_EQ(eng::AudioManager::Get().currentPlaylist(), "Shop");
    EXPECT_EQ(trace.Of("shop").size(), 1u);
    EXPECT_NE(trace.Of("shop")[0].find("\"open\":true"), std::string::npos);

    const ShopItemType kinds[] = {ShopItemType::Expansion, ShopItemType::SizeDown, ShopItemType::Delete,
                                  ShopItemType::Delete,    ShopItemType::Delete,   ShopItemType::Delete};
    const UIManager* ui = UIManager::Instance();
    for (int i = 0; i < 6; ++i) {
      SCOPED_TRACE(i);
      ShopItem& item = Entry(i);
      EXPECT_EQ(item.shopItemType, kinds[i]);
      EXPECT_FALSE(item.IsPurchase);
      EXPECT_FALSE(item.SoldOut->activeSelf());
      for (int k = 0; k < 3; ++k) EXPECT_EQ(item.ItemType[k]->activeSelf(), k == static_cast<int>(kinds[i]));
      // One shown tag per priced level, each "free/asked" with nothing on the board.
      int shown = 0;
      for (std::size_t k = 0; k < item.Prices.size(); ++k) {
        const Price* tag = item.Prices[k];
        if (!tag->gameObject().activeSelf()) continue;
        ++shown;
        EXPECT_EQ(tag->GetLv(), item.PricesGold[k].first);
        EXPECT_EQ(TagText(tag), "0/" + std::to_string(item.PricesGold[k].second));
        EXPECT_GE(tag->GetLv(), 3 * e);
      }
      EXPECT_EQ(shown, static_cast<int>(item.PricesGold.size()));
      if (kinds[i] == ShopItemType::Delete) {
        const int target = i - 2 + 3 * e;
        EXPECT_EQ(item.DeleteLv, target);
        EXPECT_EQ(item.PricesGold, (PriceList{{target + 2, 2}}));
        EXPECT_FLOAT_EQ(item.GetComponent<eng::RectTransform>()->sizeDelta.x, 200.0f);
        // The picture is the piece it removes: its character on its tier's colour.
        EXPECT_EQ(item.DeleteImage, target % 9);
        EXPECT_EQ(item.CharacterImages[2]->BgImage->color, ui->GetTierColor(target / 9));
      }
    }
    EXPECT_EQ(Entry(0).PricesGold.front(), (std::pair{3 * e + 8, 2}));
    Close();
  }
}

TEST_F(ShopTest, TheTitleDropsInTheBodyScalesInAndBothLeaveOnClosing) {
  Open();
  eng::RectTransform* title = shop->Title;
  eng::Transform& body = shop->Contents->transform();
  EXPECT_GT(title->anchoredPosition.y, Shop::kTitleShownY);  // still dropping
  EXPECT_LT(body.localScale().x, 1.0f);
  eng::Image* portrait = shop->MasterImage->ShopMasterImage;
  EXPECT_TRUE(portrait->gameObject().activeInHierarchy());
  Step(60);  // 0.8 s: both have arrived
  EXPECT_FLOAT_EQ(title->anchoredPosition.y, Shop::kTitleShownY);
  EXPECT_EQ(body.localScale(), (eng::Vec2{1.0f, 1.0f}));
  EXPECT_LT(portrait->material->GetFloat(eng::kFadeAmount), 0.5f);  // faded in

  shop->CloseShop();
  Step(12);
  EXPECT_TRUE(lm->IsPause) << "closed only once both halves have gone";
  Step(18);
  EXPECT_FALSE(title->gameObject().activeSelf());
  EXPECT_FALSE(shop->Contents->gameObject().activeSelf());
  EXPECT_FALSE(lm->IsPause);
  EXPECT_GT(portrait->material->GetFloat(eng::kFadeAmount), 0.9f);  // faded out
}

TEST_F(ShopTest, ReopeningWithinTheSameUpgradeLevelsShowsTheSamePrices) {
  Open();
  std::vector<PriceList> first;
  for (int i = 0; i < 6; ++i) first.push_back(Entry(i).PricesGold);
  const ShopItem* old = &Entry(0);
  Close();
  EXPECT_FALSE(popup->FindObject("Main_Shop")->activeSelf());
  Open();
  EXPECT_NE(&Entry(0), old);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Entry(i).PricesGold, first[static_cast<std::size_t>(i)]) << i;
  // The old entries are gone, not piled up under the new ones.
  EXPECT_EQ(shop->ShopItemParent->gameObject().GetComponentsInChildren<ShopItem>(true).size(), 6u);
}

TEST_F(ShopTest, TakingReservesThePriceAndClickingAgainGivesItBack) {
  Open();
  // Twice: the second opening builds its entries while the body is hidden.
  for (int opening = 0; opening < 2; ++opening) {
    SCOPED_TRACE(opening);
    ShopItem& item = Entry(0);
    const std::vector<Circle*> paid = PiecesFor(item.PricesGold);
    shop->ResetShopItemPrice();
    EXPECT_EQ(TagText(item.Prices[0]), "2/2");
    EXPECT_EQ(item.button->button->onClick.listenerCount(), 1);  // taking is its only handler

    TraceLines trace;
    eng::AudioManager::Get().ClearPlayed();
    Click(item);
    EXPECT_TRUE(item.IsPurchase);
    for (const auto& [level, count] : item.PricesGold) EXPECT_EQ(lm->Prices[level], count);
    EXPECT_TRUE(item.SoldOut->activeSelf());
    EXPECT_TRUE(item.button->image->gameObject().activeSelf());
    EXPECT_FALSE(item.button->text->gameObject().activeSelf());
    EXPECT_EQ(TagText(item.Prices[0]), "0/2");
    EXPECT_EQ(Played("Cash register 2"), 1);
    EXPECT_EQ(Played("Pop sound 1"), 0);
    ASSERT_EQ(trace.Of("purchase").size(), 1u);
    std::string expected = "{\"frame\":" + std::to_string(engine->time().frameCount) +
                           ",\"event\":\"purchase\",\"entry\":0,\"type\":\"Expansion\",\"taken\":true,\"prices\":{";
    for (std::size_t k = 0; k < item.PricesGold.size(); ++k) {
      expected += (k ? "," : "") + ("\"" + std::to_string(item.PricesGold[k].first) + "\":") +
                  std::to_string(item.PricesGold[k].second);
    }
    EXPECT_EQ(trace.Of("purchase")[0], expected + "}}");

    Click(item);
    EXPECT_FALSE(item.IsPurchase);
    for (const auto& [level, count] : item.PricesGold) EXPECT_EQ(lm->Prices[level], 0);
    EXPECT_FALSE(item.SoldOut->activeSelf());
    EXPECT_FALSE(item.button->image->gameObject().activeSelf());
    EXPECT_TRUE(item.button->text->gameObject().activeSelf());
    EXPECT_EQ(TagText(item.Prices[0]), "2/2");
    EXPECT_EQ(Played("UI_Error_Double_Note_Down_Deep_stereo"), 1);
    EXPECT_NE(trace.Of("purchase").back().find("\"taken\":false"), std::string::npos);

    for (Circle* c : paid) c->Desponse(false);
    Close();
    Open();
  }
}

TEST_F(ShopTest, AnEntryTheFreePiecesCannotCoverIsGreyedAndRefused) {
  Open();
  ShopItem& first = Entry(2);  // two pieces of level 2
  ShopItem& other = Entry(3);
  const eng::Color bright = eng::Color::White();  // the card as the template builds it
  Loose(2);
  shop->ResetShopItemPrice();
  EXPECT_NE(first.Card->color, bright);  // one piece is not enough

  test::LogCapture log;
  eng::AudioManager::Get().ClearPlayed();
  Click(first);
  EXPECT_FALSE(first.IsPurchase);
  EXPECT_TRUE(lm->Prices.empty());
  EXPECT_EQ(log.Count("돈이 부족합니다."), 1);
  EXPECT_EQ(Played("UI_Error_Double_Note_Down_Deep_stereo"), 1);
  EXPECT_EQ(Played("Cash register 2"), 0);

  // Two entries asking for the same level: what the first reserves is not free for the second.
  Loose(2);
  Loose(2);
  shop->ResetShopItemPrice();
  EXPECT_EQ(first.Card->color, bright);
  Click(first);
  ASSERT_TRUE(first.IsPurchase);
  other.PricesGold = {{2, 2}};
  other.Prices[0]->SetPrice(2, 2);
  EXPECT_FALSE(other.IsPay());
  EXPECT_EQ(TagText(other.Prices[0]), "1/2");
  other.PricesGold = {{2, 1}};
  EXPECT_TRUE(other.IsPay());
  // A taken entry keeps its colour even though its own reservation uses up the pieces.
  EXPECT_EQ(first.Card->color, bright);
}

TEST_F(ShopTest, ClosingRemovesExactlyTheReservedPiecesAndTheDeleteTargets) {
  // In pool order: three level-2 pieces, two level-0 pieces, one of level 5, and the computer's level 2.
  const std::vector<Circle*> twos = {Loose(2), Loose(2), Loose(2)};
  const std::vector<Circle*> zeros = {Loose(0), Loose(0)};
  Circle* five = Loose(5);
  Circle* theirs = Loose(2, false);
  Step();
  Open();
  ShopItem& remove0 = Entry(2);  // asks two of level 2, removes one of level 0
  ASSERT_EQ(remove0.PricesGold, (PriceList{{2, 2}}));
  Click(remove0);

  TraceLines trace;
  eng::AudioManager::Get().ClearPlayed();
  shop->CloseShop();
  std::set<int> removed;
  for (const auto& line : trace.Of("remove")) {
    removed.insert(static_cast<int>(Number(line, "id")));
    EXPECT_NE(line.find("\"effect\":true"), std::string::npos);
  }
  EXPECT_EQ(removed, (std::set<int>{twos[0]->traceId, twos[1]->traceId, zeros[0]->traceId}));
  for (const Circle* kept : {twos[2], zeros[1], five, theirs}) EXPECT_TRUE(Active(kept));
  ASSERT_EQ(trace.Of("upgrade").size(), 1u);
  EXPECT_NE(trace.Of("upgrade")[0].find("\"type\":\"Delete\",\"level\":0"), std::string::npos);
  EXPECT_TRUE(lm->Prices.empty());
  EXPECT_EQ(Played("Cash register 2"), 1);
  EXPECT_EQ(lm->playLevel.LvExpansion, 0);
  EXPECT_EQ(lm->playLevel.SizeDownUpgrade, 0);

  // The panel goes, and the navigator resumes the match with its music.
  Step(30);
  EXPECT_FALSE(popup->FindObject("Main_Shop")->activeSelf());
  EXPECT_FALSE(lm->IsPause);
  EXPECT_EQ(eng::AudioManager::Get().currentPlaylist(), "ST");
  EXPECT_NE(trace.Of("shop")[0].find("\"open\":false"), std::string::npos);
}

TEST_F(ShopTest, ADeleteTargetMissingFromTheBoardRemovesOnlyThePrice) {
  const std::vector<Circle*> paid = {Loose(3), Loose(3)};  // Remove level 1 asks two of level 3
  Circle* spare = Loose(3);
  Open();
  Click(Entry(3));
  ASSERT_TRUE(Entry(3).IsPurchase);
  shop->CloseShop();
  EXPECT_FALSE(Active(paid[0]));
  EXPECT_FALSE(Active(paid[1]));
  EXPECT_TRUE(Active(spare));
}

// Closing applies nothing unless something was reserved; a reservation taken back still rings the till.
TEST_F(ShopTest, ClosingWithNothingTakenChangesNothing) {
  for (const bool takeAndRelease : {false, true}) {
    SCOPED_TRACE(takeAndRelease);
    Open();
    const std::vector<Circle*> paid = PiecesFor(Entry(1).PricesGold);
    if (takeAndRelease) {
      Click(Entry(1));
      Click(Entry(1));
    }
    TraceLines trace;
    eng::AudioManager::Get().ClearPlayed();
    Close();
    EXPECT_EQ(Played("Cash register 2"), takeAndRelease ? 1 : 0);
    EXPECT_TRUE(trace.Of("remove").empty());
    EXPECT_TRUE(trace.Of("upgrade").empty());
    EXPECT_EQ(lm->playLevel.SizeDownUpgrade, 0);
    for (const Circle* c : paid) EXPECT_TRUE(Active(c));
    EXPECT_FALSE(lm->IsPause);
    for (Circle* c : paid) c->Desponse(false);
  }
}

TEST_F(ShopTest, ExpansionRaisesTheCreationRangeAndShrinksNewPieces) {
  Open();
  PiecesFor(Entry(0).PricesGold);
  Circle* low = Loose(1);
  Click(Entry(0));
  ASSERT_TRUE(Entry(0).IsPurchase);
  TraceLines trace;
  Close();
  EXPECT_EQ(lm->playLevel.LvExpansion, 1);
  ASSERT_EQ(trace.Of("upgrade").size(), 1u);
  EXPECT_NE(trace.Of("upgrade")[0].find("\"type\":\"Expansion\",\"level\":1"), std::string::npos);
  EXPECT_FALSE(Active(low));  // swept: below the new lowest level

  // Drop pieces into the container and watch the new ones come.
  trace.Clear();
  for (int drop = 0; drop < 8; ++drop) {
    ASSERT_TRUE(StepUntil([&] { return lm->LastCircle && lm->LastCircle->IsSetup && lm->interactable(); }));
    lm->Drag();
    lm->Drop();
    Step(20);
  }
  const auto spawns = trace.Of("spawn");
  ASSERT_GE(spawns.size(), 6u);
  for (const auto& line : spawns) {
    SCOPED_TRACE(line);
    const int level = static_cast<int>(Number(line, "level"));
    const int h = lm->playLevel.HighCircle;
    EXPECT_GE(level, 3);
    EXPECT_LT(level, std::max(h < 6 ? 0 : h - 4, 6));
    // The size rule with one expansion: 1.5 x 0.31 x 1.23^level x 0.738.
    float a = 0.31f;
    for (int i = 0; i < level; ++i) a *= 1.23f;
    const float size = 1.5f * a * 0.738f;
    EXPECT_NEAR(Number(line, "size"), size, 1e-5);
  }
}

TEST_F(ShopTest, TheShopControlOpensItAndIsRefusedOnceTheMatchHasEnded) {
  auto* control = scene().Find("ShopButton", true)->GetComponent<eng::Button>();
  ASSERT_TRUE(control->Click());
  Step(2);
  EXPECT_TRUE(popup->FindObject("Main_Shop")->activeSelf());
  Close();
  EXPECT_FALSE(popup->FindObject("Main_Shop")->activeSelf());

  lm->IsEndGame = true;
  eng::AudioManager::Get().ClearPlayed();
  ASSERT_TRUE(control->Click());
  Step(2);
  EXPECT_FALSE(popup->FindObject("Main_Shop")->activeSelf());
  EXPECT_FALSE(lm->IsPause);
  EXPECT_EQ(Played("UI_Error_Double_Note_Down_Deep_stereo"), 1);
}

// The entries stay on screen while the panel animates out; a click there must not reserve anything, and a
// second close (Escape) must not apply the taken entries again for nothing.
TEST_F(ShopTest, ClicksDuringTheClosingAreIgnoredAndAnOpeningAppliesItsEntriesOnce) {
  Open();
  Step(60);
  PiecesFor(Entry(1).PricesGold);
  const std::vector<Circle*> spare = PiecesFor(Entry(2).PricesGold);  // would pay for a second take
  shop->ResetShopItemPrice();
  Click(Entry(1));
  ASSERT_TRUE(Entry(1).IsPurchase);

  TraceLines trace;
  CloseShopHastily(2);
  EXPECT_EQ(lm->playLevel.SizeDownUpgrade, 1);
  EXPECT_EQ(trace.Of("upgrade").size(), 1u);
  EXPECT_TRUE(trace.Of("purchase").empty());
  EXPECT_EQ(trace.Of("shop").size(), 1u);
  EXPECT_FALSE(Entry(2).IsPurchase);
  EXPECT_TRUE(lm->Prices.empty());
  for (const Circle* c : spare) EXPECT_TRUE(Active(c));
  EXPECT_FALSE(popup->FindObject("Main_Shop")->activeSelf());
  EXPECT_FALSE(popup->FindObject("Main_Exit")->activeSelf());
  EXPECT_FALSE(lm->IsPause);
}

// The piece the overflow countdown watches can leave the board while the shop holds the match paused: paid as
// a price, or below the lowest level once an expansion is applied. Its countdown goes with it.
TEST_F(ShopTest, ThePieceTheCountdownWatchesLeavingDuringTheShopTakesTheCountdownAlong) {
  for (const bool swept : {false, true}) {
    SCOPED_TRACE(swept ? "below the new lowest level" : "paid as a price");
    LoadShop();
    const OverTimerText* timer = lm->OverTimerText;
    // Entry 0 (Expansion) asks for at most two levels below 8; entry 2 for two pieces of level 2.
    int level = 2;
    if (swept) {
      Open();
      const PriceList& price = Entry(0).PricesGold;
      const auto priced = [&](int l) {
        return std::any_of(price.begin(), price.end(), [l](const auto& p) { return p.first == l; });
      };
      while (priced(level)) --level;
      ASSERT_GE(level, 0);
      Close();
    }
    Circle* watched = Piece(level, {1.0f, -2.6f});  // resting in the overflow zone
    ASSERT_TRUE(StepUntil([&] { return timer->TimerText->gameObject().activeSelf(); }, 200));
    ASSERT_EQ(timer->TimeChecObject.get(), watched);

    Open();
    const int entry = swept ? 0 : 2;
    PriceList price = Entry(entry).PricesGold;
    if (!swept) price = {{2, 1}};  // the watched piece pays for the rest
    PiecesFor(price);
    shop->ResetShopItemPrice();
    Click(Entry(entry));
    ASSERT_TRUE(Entry(entry).IsPurchase);
    shop->CloseShop();
    Step(2);
    ASSERT_TRUE(lm->IsPause);
    EXPECT_FALSE(Active(watched));
    Step(30);
    ASSERT_FALSE(lm->IsPause);
    EXPECT_EQ(timer->TimeChecObject.get(), nullptr);
    EXPECT_FALSE(timer->TimerText->gameObject().activeSelf());
  }
}

TEST_F(ShopTest, EscapeClosesTheShopLikeItsCloseButton) {
  Open();
  Click(Entry(2));  // refused: nothing on the board
  auto& input = eng::InputSystem::Get();
  input.InjectKey(SDLK_ESCAPE, true);
  Step();
  input.InjectKey(SDLK_ESCAPE, false);
  Step(30);
  EXPECT_FALSE(popup->FindObject("Main_Shop")->activeSelf());
  EXPECT_FALSE(popup->FindObject("Main_Exit")->activeSelf());
  EXPECT_FALSE(lm->IsPause);
}

}  // namespace

}  // namespace mergeduel
