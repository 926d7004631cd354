/*
 * Builds small scenes around a popup navigator, opens and closes panels by name, and checks which
 * objects end up active, what the match controller and the music do, and how often the not-found
 * message is logged. Most tests call Build first, which loads a fresh scene and refills `objects`,
 * `popup` and `lm`; Shown then reads the active names from `objects`. The last two tests load
 * trees of their own, because they need duplicate names or a particular nesting, and so leave
 * those fields alone.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/audio/AudioManager.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/Time.hpp"
#include "game/match/LogicManager.hpp"
#include "game/ui/Main_ScoreBoard.hpp"
#include "game/ui/Popup.hpp"
#include "support/GameFixture.hpp"

namespace mergeduel {

namespace {

using Names = std::set<std::string>;

// Log text that the tests count: 0 means every lookup succeeded or the name was simply not a known
// popup, 1 means a step stopped at a missing piece.
const std::string kNotFound(Popup::kNotFound);

// Each name contains "Main_", so the navigator collects all ten, and the root makes eleven.
const std::vector<std::string> kPanels = {"Main_Panel",   "Main_N_mode",      "Main_VS_mode", "Main_Option",
                                          "Main_Lo_Shop", "Main_Lo_Resource", "Main_Lo_Exit", "Main_Exit",
                                          "Main_Shop",    "Main_ScoreBoard"};

// Takes the list by value, so kPanels itself stays whole for the next case. A name that is not in
// the list leaves the copy unchanged.
std::vector<std::string> Without(std::vector<std::string> names, const std::string& gone) {
  std::erase(names, gone);
  return names;
}

class PopupTest : public test::GameFixture {
 protected:
  // A navigator whose root "Main_Popup" holds `panels`, with a match controller beside it when `match`.
  void Build(const std::vector<std::string>& panels = kPanels, bool match = true, bool board = true) {
    // A test may build several times, and Shown would otherwise read objects of the scene before.
    objects.clear();
    LoadScene([&](eng::Scene& s) {
      eng::GameObject* nav = s.CreateObject("Popups");
      nav->AddComponent<Popup>();
      // The root must go in first: the loop below takes objects.front() as the parent of each
      // panel.
      objects.push_back(s.CreateObject("Main_Popup", nav));
      for (const auto& name : panels) {
        eng::GameObject* g = s.CreateObject(name, objects.front());
        // With `board` false the object still exists and can be found by name, but has no
        // Main_ScoreBoard on it, which is a different failure from a missing object.
        if (name == "Main_ScoreBoard" && board) g->AddComponent<Main_ScoreBoard>();
        objects.push_back(g);
      }
      if (match) s.CreateObject("Logic")->AddComponent<LogicManager>();
    });
    popup = Popup::Instance();
    lm = LogicManager::Instance();
    ASSERT_NE(popup, nullptr);
    // `lm` stays null without a match, so tests that pass false must check it before use. This
    // also catches a controller left over from the scene before.
    ASSERT_EQ(lm != nullptr, match);
  }

  // Reads each object's own switch, not whether its parents are on. Being a set, the result
  // ignores order and would merge two objects of the same name.
  Names Shown() const {
    Names out;
    for (const eng::GameObject* g : objects) {
      if (g->activeSelf()) out.insert(g->name());
    }
    return out;
  }

  static eng::AudioManager& Audio() { return eng::AudioManager::Get(); }

  std::vector<eng::GameObject*> objects;
  Popup* popup = nullptr;
  LogicManager* lm = nullptr;
};

TEST_F(PopupTest, SceneStartHidesAllButTheRootAndResetsTimeScale) {
  // A value other than 1, so that the 1 expected below can only come from the scene start.
  eng::Time::SetTimeScale(0.25f);
  Build(kPanels, false);
  EXPECT_EQ(Shown(), Names{"Main_Popup"});
  EXPECT_EQ(popup->foundObjects.size(), kPanels.size() + 1);
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1.0f);
}

// Every name shows exactly its set; anything else only the root and the backdrop. Only the match dialogs
// pause and switch the music, only the score board stops it.
TEST_F(PopupTest, OpenShowsExactlyTheNamedSet) {
  const Names backdrop = {"Main_Popup", "Main_Panel"};
  // Adds the root and the backdrop to a panel's own names: with({"Main_Exit"}) gives Main_Exit,
  // Main_Panel and Main_Popup.
  auto with = [&](Names extra) {
    extra.insert(backdrop.begin(), backdrop.end());
    return extra;
  };
  // The last rows show that names match exactly: another case, a trailing space or an empty name
  // opens nothing beyond the backdrop, and none of them logs the not-found message.
  const struct {
    const char* name;
    Names shown;
    const char* playlist;
    bool paused;
  } cases[] = {
      {"Main_N_mode", with({"Main_N_mode", "Main_Option", "Main_Lo_Resource", "Main_Lo_Exit"}), "ST", false},
      {"Main_VS_mode", with({"Main_VS_mode", "Main_Lo_Resource", "Main_Lo_Exit"}), "ST", false},
      {"Main_Option", with({"Main_Option", "Main_Lo_Resource", "Main_Lo_Exit"}), "ST", false},
      {"Main_Lo_Shop", with({"Main_Lo_Shop", "Main_Lo_Resource", "Main_Lo_Exit"}), "ST", false},
      {"Main_Exit", with({"Main_Exit"}), "Shop", true},
      {"Main_Shop", with({"Main_Shop"}), "Shop", true},
      {"Main_ScoreBoard", with({"Main_ScoreBoard"}), "", false},
      {"Main_Popup", backdrop, "ST", false},
      {"Main_Nothing", backdrop, "ST", false},
      {"main_option", backdrop, "ST", false},
      {"Main_Option ", backdrop, "ST", false},
      {"", backdrop, "ST", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Opening does not hide what is already shown, so each case needs a fresh scene to see its own
    // set alone.
    Build();
    Audio().PlayPlaylist("ST");
    // One entry to lose: the match dialogs empty Prices, the other names leave it, which is why
    // the check below compares empty() with `paused`.
    lm->Prices[12] = 2;
    // Starts capturing after Build, so messages from loading the scene are not counted.
    test::LogCapture log;
    popup->OpenPopup(c.name);
    EXPECT_EQ(Shown(), c.shown);
    EXPECT_EQ(Audio().currentPlaylist(), c.playlist);
    EXPECT_EQ(lm->IsPause, c.paused);
    EXPECT_EQ(lm->Prices.empty(), c.paused);
    EXPECT_EQ(log.Count(kNotFound), 0);
  }
}

// The refusal leaves the screen as it was: no backdrop comes up over a finished duel, and the solo score
// board stays open over its own.
TEST_F(PopupTest, MatchDialogsAreRefusedOnceTheMatchHasEnded) {
  for (const char* name : {"Main_Exit", "Main_Shop"}) {
    for (const bool scoreBoard : {false, true}) {
      SCOPED_TRACE(std::string(name) + (scoreBoard ? " over the score board" : ""));
      Build();
      Audio().PlayPlaylist("ST");
      lm->IsEndGame = true;
      // The score board still opens after the end of the match and stops the playlist, hence the
      // empty playlist name expected below.
      if (scoreBoard) popup->OpenPopup("Main_ScoreBoard");
      const Names before = Shown();
      // Added after the score board is open, so a size of 1 at the end shows that the refused
      // dialog did not clear it.
      lm->Prices[3] = 1;
      // Drops the sounds made so far; the single entry expected below is then the refusal's own.
      Audio().ClearPlayed();
      test::LogCapture log;
      popup->OpenPopup(name);
      EXPECT_EQ(Shown(), before);
      ASSERT_EQ(Audio().played().size(), 1u);
      EXPECT_EQ(Audio().played()[0].name, "UI_Error_Double_Note_Down_Deep_stereo");
      EXPECT_FLOAT_EQ(Audio().played()[0].volume, 1.0f);
      EXPECT_FALSE(lm->IsPause);
      EXPECT_EQ(lm->Prices.size(), 1u);
      EXPECT_EQ(Audio().currentPlaylist(), scoreBoard ? "" : "ST");
      EXPECT_EQ(log.Count(kNotFound), 0);
    }
  }
}

// A failing step logs once and skips what follows; what was shown before stays shown.
TEST_F(PopupTest, MissingPieceLogsOnceAndSkipsTheRest) {
  // `shown` tells how far the opening got. Without Main_Lo_Resource, for example, Main_Option is
  // already on, but Main_Lo_Exit, which comes later, stays off although it exists. The playlist is
  // still "ST" in every case, so the music changes only after the step that fails.
  const struct {
    const char* title;
    std::vector<std::string> panels;
    bool match;
    bool board;
    const char* open;
    Names shown;
    bool paused;
  } cases[] = {
      // clang-format off
      {"no gold display", Without(kPanels, "Main_Lo_Resource"), true, true, "Main_Option",
       {"Main_Popup", "Main_Panel", "Main_Option"}, false},
      {"no options panel", Without(kPanels, "Main_Option"), true, true, "Main_N_mode",
       {"Main_Popup", "Main_Panel", "Main_N_mode"}, false},
      {"no score board object", Without(kPanels, "Main_ScoreBoard"), true, true, "Main_ScoreBoard",
       {"Main_Popup", "Main_Panel"}, false},
      {"score board without its component", kPanels, true, false, "Main_ScoreBoard",
       {"Main_Popup", "Main_Panel", "Main_ScoreBoard"}, false},
      {"score board without a match", kPanels, false, true, "Main_ScoreBoard",
       {"Main_Popup", "Main_Panel", "Main_ScoreBoard"}, false},
      {"leave dialog without a match", kPanels, false, true, "Main_Exit",
       {"Main_Popup", "Main_Panel"}, false},
      // Pausing came before the missing dialog and is not rolled back.
      {"no shop object", Without(kPanels, "Main_Shop"), true, true, "Main_Shop",
       {"Main_Popup", "Main_Panel"}, true},
      // clang-format on
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    Build(c.panels, c.match, c.board);
    Audio().PlayPlaylist("ST");
    test::LogCapture log;
    popup->OpenPopup(c.open);
    EXPECT_EQ(Shown(), c.shown);
    EXPECT_EQ(log.Count(kNotFound), 1);
    EXPECT_EQ(Audio().currentPlaylist(), "ST");
    // Two cases have no match and therefore no pause flag to read.
    if (lm) {
      EXPECT_EQ(lm->IsPause, c.paused);
    }
  }
}

TEST_F(PopupTest, ClosePopupResumesHidesAllButRootAndPlaysTheMatchMusic) {
  Build();
  popup->OpenPopup("Main_Shop");
  // Switches on everything, including panels the shop never opened, so the close has each of them
  // to hide.
  for (eng::GameObject* g : objects) g->SetActive(true);
  eng::Time::SetTimeScale(0.0f);
  Audio().ClearPlayed();
  popup->ClosePopup();
  EXPECT_EQ(Shown(), Names{"Main_Popup"});
  EXPECT_FALSE(lm->IsPause);
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1.0f);
  EXPECT_EQ(Audio().currentPlaylist(), "ST");
  ASSERT_FALSE(Audio().played().empty());
  // Looks at the last entry only, so other sounds may come before the playlist.
  EXPECT_TRUE(Audio().played().back().playlist);
  EXPECT_EQ(Audio().played().back().name, "ST");
}

// Options opened over the versus panel or the lobby shop close alone; otherwise everything goes. Neither the
// match nor the music is touched.
TEST_F(PopupTest, LobbyCloseHidesOptionsAloneOnlyOverAnotherPanel) {
  const Names root = {"Main_Popup"};
  // Main_N_mode shows Main_Option as part of its own set, yet closing there takes everything down:
  // only Main_VS_mode and Main_Lo_Shop keep their panel. A partial close also leaves the time
  // scale alone.
  const struct {
    std::vector<const char*> opens;
    bool all;
    Names shown;
    bool resetsTimeScale;
  } cases[] = {
      {{"Main_VS_mode", "Main_Option"},
       false,
       {"Main_Popup", "Main_Panel", "Main_VS_mode", "Main_Lo_Resource", "Main_Lo_Exit"},
       false},
      {{"Main_Lo_Shop", "Main_Option"},
       false,
       {"Main_Popup", "Main_Panel", "Main_Lo_Shop", "Main_Lo_Resource", "Main_Lo_Exit"},
       false},
      {{"Main_N_mode"}, false, root, true},
      {{"Main_Option"}, false, root, true},
      {{"Main_VS_mode"}, false, root, true},
      {{"Main_VS_mode", "Main_Option"}, true, root, true},
      {{"Main_Lo_Shop", "Main_Option"}, true, root, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.opens.front() << (c.opens.size() > 1 ? " + options" : "") << " all=" << c.all);
    Build();
    // Opened one after another without a close between, so the second panel lies over the first.
    for (const char* name : c.opens) popup->OpenPopup(name);
    // Pause, playlist and time scale get values that a full ClosePopup would change. They are set
    // after the opening, so finding them again proves that the lobby close left them alone.
    lm->IsPause = true;
    Audio().PlayPlaylist("Shop");
    Audio().ClearPlayed();
    eng::Time::SetTimeScale(0.5f);
    popup->ClosePopup_Lo(c.all);
    EXPECT_EQ(Shown(), c.shown);
    EXPECT_FLOAT_EQ(eng::Time::timeScale(), c.resetsTimeScale ? 1.0f : 0.5f);
    EXPECT_TRUE(lm->IsPause);
    EXPECT_EQ(Audio().currentPlaylist(), "Shop");
    EXPECT_TRUE(Audio().played().empty());
  }
}

// The first of two same-named objects in depth-first order is the one opened, even when it sits deeper and
// was inactive when the scene started; every close hides both.
TEST_F(PopupTest, DuplicateNamesReachTheFirstDepthFirstAndCloseHidesBoth) {
  eng::GameObject* deep = nullptr;
  eng::GameObject* shallow = nullptr;
  for (bool lobbyClose : {true, false}) {
    SCOPED_TRACE(lobbyClose ? "ClosePopup_Lo" : "ClosePopup");
    LoadScene([&](eng::Scene& s) {
      eng::GameObject* nav = s.CreateObject("Popups");
      nav->AddComponent<Popup>();
      eng::GameObject* root = s.CreateObject("Main_Popup", nav);
      // Group is created before the second Main_Option, so a depth-first walk enters it and meets
      // `deep` first; a breadth-first walk would meet `shallow` first.
      eng::GameObject* group = s.CreateObject("Group", root);
      group->SetActive(false);
      deep = s.CreateObject("Main_Option", group);
      deep->SetActive(false);
      shallow = s.CreateObject("Main_Option", root);
      // The other panels are there so that opening Main_Option finds all it needs and logs
      // nothing.
      for (const char* n : {"Main_Panel", "Main_VS_mode", "Main_Lo_Shop", "Main_Lo_Resource", "Main_Lo_Exit"}) {
        s.CreateObject(n, root);
      }
      s.CreateObject("Logic")->AddComponent<LogicManager>();
    });
    Popup* p = Popup::Instance();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->FindObject("Main_Option"), deep);
    // It was created active, so the scene start has hidden it, although a lookup by name does not
    // return it.
    EXPECT_FALSE(shallow->activeSelf());

    test::LogCapture log;
    p->OpenPopup("Main_Option");
    EXPECT_TRUE(deep->activeSelf());
    EXPECT_FALSE(shallow->activeSelf());
    EXPECT_EQ(log.Count(kNotFound), 0);

    // Opening never reaches this one, so it is switched on by hand to give the close something to
    // hide.
    shallow->SetActive(true);
    if (lobbyClose) {
      p->ClosePopup_Lo(false);
    } else {
      p->ClosePopup();
    }
    EXPECT_FALSE(deep->activeSelf());
    EXPECT_FALSE(shallow->activeSelf());
  }
}

// The starting object counts too, and a name may contain the text anywhere, as a_Main_1 does.
// Objects that do not match, such as `plain`, are still searched, which is how Main_3 is found;
// main_lower fails on its first letter. The walk finishes the inactive a_Main_1 branch before it
// goes on to `plain` and Main_4.
TEST_F(PopupTest, CollectsDepthFirstPreOrderInactiveIncludedCaseSensitive) {
  eng::GameObject* top = nullptr;
  eng::GameObject* plain = nullptr;
  LoadScene([&](eng::Scene& s) {
    top = s.CreateObject("Main_Top");
    auto* a = s.CreateObject("a_Main_1", top);
    a->SetActive(false);
    s.CreateObject("x", a);
    s.CreateObject("Main_2", a)->SetActive(false);
    plain = s.CreateObject("plain", top);
    s.CreateObject("Main_3", plain);
    s.CreateObject("main_lower", plain);
    s.CreateObject("Main_4", top);
  });
  std::vector<std::string> names;
  for (const eng::GameObject* g : Popup::FindObjectsByNameContains(*top, "Main_")) names.push_back(g->name());
  EXPECT_EQ(names, (std::vector<std::string>{"Main_Top", "a_Main_1", "Main_2", "Main_3", "Main_4"}));
  EXPECT_TRUE(Popup::FindObjectsByNameContains(*plain, "Nope").empty());
}

}  // namespace

}  // namespace mergeduel
