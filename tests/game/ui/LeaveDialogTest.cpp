// The leave dialog of the solo match and of the duels, as drawn: the focus ring over its buttons, and the
// best score (or the tally of wins) it shows.

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/input/Input.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/store/Stores.hpp"
#include "engine/ui/FocusNavigator.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"
#include "game/art/UIManager.hpp"
#include "game/match/PlayAreaInput.hpp"
#include "game/shell/DataManager.hpp"
#include "game/ui/SideCommands.hpp"
#include "support/GameFixture.hpp"

namespace mergeduel {

namespace {

class LeaveDialogTest : public test::GameFixture {
 protected:
  void Key(SDL_Keycode key) {
    eng::InputSystem::Get().InjectKey(key, true);
    Step();
    eng::InputSystem::Get().InjectKey(key, false);
    Step();
  }
  // Opens the dialog with Escape once the match has started, and lets it slide in.
  void OpenDialog(const std::string& sceneName) {
    LoadScene(sceneName);
    Step(150);
    Key(SDLK_ESCAPE);
    Step(60);
  }
};

TEST_F(LeaveDialogTest, TabDrawsTheFocusRingOverTheDialogInEveryMatch) {
  for (const char* sceneName : {"NormalGameScene", "CpuBattleGameScene"}) {
    SCOPED_TRACE(sceneName);
    OpenDialog(sceneName);
    eng::Renderer& r = eng::Renderer::Get();
    // Just left of the stay button, in the middle of its height, where the ring's outline comes.
    const eng::Rect stay = scene().Find("StayButton")->GetComponent<eng::RectTransform>()->ReferenceRect();
    const float scale = static_cast<float>(r.width()) / 1080.0f;
    const int x = static_cast<int>((stay.x - 8.0f) * scale);
    const int y = static_cast<int>((2280.0f - (stay.y + stay.height / 2.0f)) * scale);
    r.RenderNow();
    const eng::Color before = r.ReadPixel(x, y);

    Key(SDLK_TAB);
    auto* nav = scene().FindObjectOfType<eng::FocusNavigator>();
    ASSERT_TRUE(nav && nav->focused());
    ASSERT_EQ(nav->focused()->gameObject().name(), "StayButton") << "the first of the dialog's buttons";
    r.RenderNow();
    const eng::Color ring = r.ReadPixel(x, y);
    // The card is cream; the ring's blue shows through as less red and more blue than green.
    EXPECT_LT(ring.r, before.r - 0.2f) << "the ring is drawn over the dialog";
    EXPECT_GT(ring.b, ring.g);
  }
}

// A duel's best is kept per opponent level and merge rule: the dialog says which, and shows no "0" for a
// duel never finished at those settings.
TEST_F(LeaveDialogTest, TheDuelsDialogShowsTheBestForItsOpponentAndRuleOrNothing) {
  const struct {
    const char* stored;  // the one high score in the save data
    const char* number;
    const char* caption;
  } cases[] = {
      {"", "", ""},
      {"HighScore_C_3_2", "1,234", "BEST vs Hard · 3 Merge"},
      {"HighScore_C_1_2", "", ""},  // another opponent
      {"HighScore_N_0_2", "", ""},  // the solo match's
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    StartEngine();
    eng::Stores::Settings().SetInt("VsCPU", 3);
    eng::Stores::Settings().SetInt("Merge", 2);
    for (const char* key : {"HighScore_C_3_2", "HighScore_C_1_2", "HighScore_N_0_2"}) {
      eng::Stores::Save().SetFloat(key, std::string(key) == c.stored ? 1234.0f : 0.0f);
    }
    OpenDialog("CpuBattleGameScene");
    EXPECT_EQ(scene().Find("ExitBest")->GetComponent<eng::Text>()->text, c.number);
    EXPECT_EQ(scene().Find("ExitBestCaption")->GetComponent<eng::Text>()->text, c.caption);
  }
}

// Between two people nobody's best is at stake, whatever the duel against the computer stored: the dialog
// shows the tally of wins per board instead.
TEST_F(LeaveDialogTest, TheFriendDuelsDialogShowsTheTallyOfWinsAndNoBest) {
  const struct {
    int left, right;
    const char* number;
  } cases[] = {{0, 0, "LEFT 0 – 0 RIGHT"}, {3, 12, "LEFT 3 – 12 RIGHT"}, {1234, 5, "LEFT 1,234 – 5 RIGHT"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    StartEngine();
    eng::Stores::Save().SetFloat(DataManager::HighScoreKey("C"), 1234.0f);
    eng::Stores::Save().SetInt(DataManager::FriendWinsKey(true), c.left);
    eng::Stores::Save().SetInt(DataManager::FriendWinsKey(false), c.right);
    OpenDialog("FriendBattleGameScene");
    EXPECT_EQ(scene().Find("ExitBest")->GetComponent<eng::Text>()->text, c.number);
    EXPECT_EQ(scene().Find("ExitBestCaption")->GetComponent<eng::Text>()->text, "WINS");
  }
}

// Between two people the leave dialog and the shop show the picture of the board that opened them: on one
// screen the right person's is the right board's, and over the network the guest's own is the right board's.
TEST_F(LeaveDialogTest, TheDialogAndTheShopShowThePictureOfTheSideThatOpenedThem) {
  const struct {
    const char* opens;
    bool left;
  } cases[] = {{"ExitPortrait", true}, {"ExitPortrait", false}, {"ShopPortrait", true}, {"ShopPortrait", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.opens) + (c.left ? " by the left" : " by the right"));
    StartEngine();
    LoadScene("FriendBattleGameScene");
    DataManager* data = DataManager::Instance();
    data->ProfileImageName = 3;
    data->ProfileImageNb = 5;
    data->OpponentImage = std::pair{6, 2};
    Step(150);
    // The other side opened and closed its dialog first: the picture is not the one shown last.
    PendingInput(!c.left)->pause = true;
    Step(60);
    PendingInput(!c.left)->resume = true;
    Step(60);
    if (std::string(c.opens) == "ExitPortrait") {
      PendingInput(c.left)->pause = true;
    } else {
      PendingInput(c.left)->shopOpen = true;
    }
    Step(2);
    UIManager* ui = UIManager::Instance();
    const auto shown = scene().Find(c.opens)->GetComponent<eng::Image>()->sprite;
    EXPECT_EQ(shown, c.left ? ui->GetPlayerImage() : ui->GetCPUImage());
    EXPECT_NE(shown, c.left ? ui->GetCPUImage() : ui->GetPlayerImage());
  }
}

// Over the network nothing is kept of the match here, and the tally of one screen's two boards is not its
// own: the dialog names the kind of match and shows no number.
TEST_F(LeaveDialogTest, ADuelOverTheNetworkShowsNoTally) {
  for (const bool hostHere : {true, false}) {
    SCOPED_TRACE(hostHere ? "host" : "guest");
    StartEngine();
    eng::Stores::Save().SetInt(DataManager::FriendWinsKey(true), 3);
    LoadScene("FriendBattleGameScene");
    PlayAreaInput::Instance()->onlySide = hostHere;  // as the networked duel sets it
    Step(150);
    Key(SDLK_ESCAPE);
    Step(60);
    EXPECT_EQ(scene().Find("ExitBest")->GetComponent<eng::Text>()->text, "");
    EXPECT_EQ(scene().Find("ExitBestCaption")->GetComponent<eng::Text>()->text, "OVER THE NETWORK");
  }
}

}  // namespace

}  // namespace mergeduel
