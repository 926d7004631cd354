// Whole journeys through the game as a player takes them, driven by input files of taps and drags, and read
// back through the trace and the stores.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Engine.hpp"
#include "engine/store/KeyValueStore.hpp"
#include "support/GameFixture.hpp"

namespace mergeduel {

namespace {

// Plays scripted sessions in the real game binary, headless and with seed 5, and judges them by
// exit status, trace and stores. Run writes the script into a temporary folder, starts the process
// there and loads its trace into a shared string, which Field then searches for one value per
// matching line. Flood and TwoHands generate the long stretches of play. A later Run replaces the
// trace but keeps the data folder, so trace checks belong before the next Run, while saved values
// carry over. Tests that prepare a store close it before the game starts.
std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The values of one field of one kind of trace event, in order.
std::vector<std::string> Field(const std::string& trace, const std::string& event, const std::string& field) {
  std::vector<std::string> out;
  // The event must come before the field in the line, so the leading frame number cannot be read
  // this way. The gap between them is greedy: if the field name occurs twice, the last one wins.
  // The value is either a quoted string, captured with its quotes, or anything up to a comma or
  // closing brace.
  const std::regex re("\"event\":\"" + event + "\".*\"" + field + "\":(\"[^\"]*\"|[^,}]*)");
  std::istringstream lines(trace);
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (std::regex_search(line, m, re)) {
      std::string v = m[1].str();
      if (v.size() >= 2 && v.front() == '"') v = v.substr(1, v.size() - 2);
      out.push_back(v);
    }
  }
  return out;
}

class JourneyTest : public ::testing::Test {
 protected:
  int Run(const std::string& script, const std::string& args) {
    // The stream is a temporary that closes at the end of this statement, so the script is on disk
    // before the process starts.
    std::ofstream(dir.path() / "input.txt") << script;
    // The cd comes first so that the relative names here, and those in args, land in the temporary
    // folder.
    const std::string cmd = "cd '" + dir.path().string() + "' && '" + MERGEDUEL_BINARY +
                            "' --headless --seed 5 --data-dir data --input input.txt --trace trace.jsonl " + args +
                            " >out.txt 2>err.txt";
    const int raw = std::system(cmd.c_str());
    trace = Slurp(dir.path() / "trace.jsonl");
    // std::system gives a wait status, not an exit code. The -1 for an abnormal end can never
    // equal the 0 that the tests ask for.
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }
  // Opens a store file the way the game does, outside any engine.
  std::unique_ptr<eng::KeyValueStore> Store(const char* file) {
    return eng::KeyValueStore::Open(dir.path() / "data" / file, file);
  }
  test::TempDir dir;
  std::string trace;
};

// Drops across the container every 14 frames from `from` to `to`.
std::string Flood(int from, int to) {
  // Consecutive columns are at least 240 apart, also from the last back to the first, so drops in
  // a row do not stack on one spot.
  const int xs[] = {150, 930, 540, 300, 780, 420, 660, 200, 880};
  std::string out;
  // Flood(20, 700) gives 49 drops at 20, 34 and so on to 692. The last release is at 695, so an
  // event that follows must lie a few frames past `to`.
  for (int f = from, i = 0; f < to; f += 14, ++i) {
    const int x = xs[i % 9];
    // The release comes 11 frames before the next press, which keeps the script in the ascending
    // frame order that the parser demands.
    out += std::to_string(f) + " down " + std::to_string(x) + " 300\n" + std::to_string(f + 1) + " move " +
           std::to_string(x) + " 300\n" + std::to_string(f + 3) + " up\n";
  }
  return out;
}

TEST_F(JourneyTest, OptionsSoloLeaveAgainOverflowScoreBoardAndBack) {
  // The solo game is entered twice: once to try both answers of the leave dialog, and once to play
  // until the board overflows. The Merge and Speed settings are changed first, so the later checks
  // can see that they reached the high score key and the settings store.
  const std::string script =
      "5 tap OptionsButton\n"
      "20 tap Merge3Button\n"
      "30 tap SpeedSlider\n"
      "40 tap Main_Lo_Exit\n"
      "50 tap SoloButton\n"
      "60 tap StartSoloButton\n"
      "100 tap ExitButton\n"
      "160 tap StayButton\n"
      "220 tap ExitButton\n"
      "280 tap LeaveButton\n"
      "320 tap SoloButton\n"
      "330 tap StartSoloButton\n" +
      Flood(400, 40000) + "40200 tap ReturnButton\n";
  ASSERT_EQ(Run(script, "--frames 40300"), 0) << Slurp(dir.path() / "err.txt");

  EXPECT_EQ(Field(trace, "scene", "name"),
            (std::vector<std::string>{"LobbyScene", "NormalGameScene", "LobbyScene", "NormalGameScene", "LobbyScene"}));
  EXPECT_EQ(Field(trace, "popup", "name"), (std::vector<std::string>{"Main_Option", "Main_N_mode", "Main_Exit",
                                                                     "Main_Exit", "Main_N_mode", "Main_ScoreBoard"}));
  // Five of the eight entries are scene starts. The other three are the first dialog, staying, and
  // the second dialog; leaving adds no entry of its own, since the next ST is the lobby starting.
  EXPECT_EQ(Field(trace, "music", "name"),
            (std::vector<std::string>{"ST", "ST", "Shop", "ST", "Shop", "ST", "ST", "ST"}))
      << "each scene starts its tune; the dialog switches to the shop tune and staying switches back";
  EXPECT_NE(trace.find("\"text\":\"PlayerOver\""), std::string::npos);
  const auto wins = Field(trace, "gameover", "playerWins");
  // This must stop the test when the count is wrong, because the next line indexes the list.
  ASSERT_EQ(wins.size(), 1u);
  EXPECT_EQ(wins[0], "false");
  const auto keys = Field(trace, "highscore", "key");
  ASSERT_EQ(keys, (std::vector<std::string>{"HighScore_N_0_2"})) << "the 3 Merge setting picks the key";
  const float score = std::stof(Field(trace, "gameover", "score")[0]);
  EXPECT_GT(score, 0.0f);

  auto settings = Store("settings.db");
  EXPECT_EQ(settings->GetInt("Merge", 0), 2);
  EXPECT_EQ(settings->GetFloat("Speed", 0.0f), 0.5f) << "a tap on a slider's middle";
  auto save = Store("save.db");
  // The float is compared exactly with the number parsed from the trace, so the trace has to print
  // the score with enough digits to bring it back unchanged.
  EXPECT_EQ(save->GetFloat("HighScore_N_0_2", 0.0f), score);
}

// Two people on one keyboard from `from` to `to`: the left drops every 13 frames and presses its attack
// items (1, 2) as they come; the right aims with the arrows and drops with Enter every 90 frames.
std::string TwoHands(int from, int to) {
  // The three loops below each run over the whole span, and the map merges them into ascending
  // frames. Events on the same frame keep their insertion order: 455 frames in, Space comes before
  // key 1.
  std::multimap<int, std::string> at;
  for (int f = from; f < to; f += 13) at.emplace(f, "key Space");
  // Key 2 trails key 1 by 25 frames and may pass `to`. For TwoHands(30, 19000) the final event is
  // at 19010, still ahead of the tap on LobbyButton at 19100.
  for (int f = from + 5; f < to; f += 50) {
    at.emplace(f, "key 1");
    at.emplace(f + 25, "key 2");
  }
  for (int f = from + 10, i = 0; f < to; f += 90, ++i) {
    // The direction alternates, so the right hand's aim swings back and forth. The arrow is held
    // for 5 frames and Enter follows one frame after its release: with `from` 30 that is 40, 45
    // and 46.
    const char* arrow = i % 2 == 0 ? "Right" : "Left";
    at.emplace(f, std::string("keydown ") + arrow);
    at.emplace(f + 5, std::string("keyup ") + arrow);
    at.emplace(f + 6, "key Return");
  }
  std::string out;
  for (const auto& [f, e] : at) out += std::to_string(f) + " " + e + "\n";
  return out;
}

// The lobby's friend entry, a whole duel on one keyboard to the banners, and the way back: both boards
// played, the winner counted, no high score offered.
TEST_F(JourneyTest, TwoPeopleOnOneKeyboardPlayADuelToTheBannersAndBack) {
  // No frame count is passed to Run here; the end event closes the session at frame 19150.
  const std::string script =
      "5 tap VersusButton\n15 tap FriendButton\n" + TwoHands(30, 19000) + "19100 tap LobbyButton\n19150 end\n";
  ASSERT_EQ(Run(script, ""), 0) << Slurp(dir.path() / "err.txt");
  EXPECT_EQ(Field(trace, "scene", "name"),
            (std::vector<std::string>{"LobbyScene", "FriendBattleGameScene", "LobbyScene"}));
  const auto drops = Field(trace, "drop", "player");
  EXPECT_NE(std::count(drops.begin(), drops.end(), "true"), 0);
  EXPECT_NE(std::count(drops.begin(), drops.end(), "false"), 0) << "the right hand played its board";
  EXPECT_FALSE(Field(trace, "item", "player").empty());
  // One duel yields two result events, although the gameover event below comes once.
  EXPECT_EQ(Field(trace, "result", "win").size(), 2u);
  EXPECT_TRUE(Field(trace, "highscore", "key").empty());
  const auto wins = Field(trace, "gameover", "playerWins");
  ASSERT_EQ(wins.size(), 1u);
  const bool leftWon = wins[0] == "true";
  auto save = Store("save.db");
  // One side gains a win and the other stays at zero, so a duel counted for both or for neither
  // fails here.
  EXPECT_EQ(save->GetInt("FriendWins_Left", 0), leftWon ? 1 : 0);
  EXPECT_EQ(save->GetInt("FriendWins_Right", 0), leftWon ? 0 : 1);
}

TEST_F(JourneyTest, EveryMergeRulePlaysAWholeMatchToTheOverflow) {
  for (const int merge : {1, 2, 3}) {
    SCOPED_TRACE("Merge " + std::to_string(merge));
    // Clearing the folder keeps the scores and settings of the previous rule out of this round.
    std::filesystem::remove_all(dir.path() / "data");
    // The store is a temporary and closes at the end of this statement, before the game opens the
    // same file.
    Store("settings.db")->SetInt("Merge", merge);
    ASSERT_EQ(Run(Flood(20, 40000), "--scene NormalGameScene --frames 40000"), 0) << Slurp(dir.path() / "err.txt");
    EXPECT_EQ(Field(trace, "gameover", "playerWins"), (std::vector<std::string>{"false"}));
    EXPECT_EQ(Field(trace, "highscore", "key"), (std::vector<std::string>{"HighScore_N_0_" + std::to_string(merge)}));
    EXPECT_EQ(Field(trace, "log", "text"), (std::vector<std::string>{"PlayerOver"})) << "and nothing went wrong";
    // Levels only ever rise by one, and a removed piece was on the board.
    const auto from = Field(trace, "levelup", "from");
    const auto to = Field(trace, "levelup", "to");
    // The two lists are paired by index below, so a length mismatch has to end the test first.
    ASSERT_EQ(from.size(), to.size());
    ASSERT_FALSE(from.empty());
    for (std::size_t i = 0; i < from.size(); ++i) EXPECT_EQ(std::stoi(to[i]), std::stoi(from[i]) + 1);
  }
}

TEST_F(JourneyTest, BuyingAPictureTakesExactly25Gold) {
  {
    // The inner scope destroys the store, and so closes it, before the process below opens the
    // same file.
    auto save = Store("save.db");
    save->SetInt("Gold", 24);
  }
  const std::string script = "5 tap ShopButton\n40 tap ShopEntryButton1\n";
  ASSERT_EQ(Run(script, "--frames 80"), 0) << Slurp(dir.path() / "err.txt");
  {
    auto save = Store("save.db");
    EXPECT_EQ(save->GetInt("Gold", 0), 24) << "24 gold buys nothing";
    EXPECT_EQ(save->GetInt("P_0_1", 0), 0);
    // One more coin puts the balance exactly on the price, so the two runs test both sides of the
    // limit.
    save->SetInt("Gold", 25);
  }
  // This still reads the first run's trace; the next Run overwrites it.
  EXPECT_EQ(Field(trace, "sound", "name").back(), "UI_Error_Double_Note_Down_Deep_stereo");

  ASSERT_EQ(Run(script, "--frames 80"), 0) << Slurp(dir.path() / "err.txt");
  auto save = Store("save.db");
  // The default of -1 tells a stored balance of zero from a missing key.
  EXPECT_EQ(save->GetInt("Gold", -1), 0);
  EXPECT_EQ(save->GetInt("P_0_1", 0), 1);
  EXPECT_EQ(Field(trace, "sound", "name").back(), "Cash register 2");
  EXPECT_EQ(Field(trace, "gold", "balance"), (std::vector<std::string>{"0"}));
}

// The shop from outside, as a player uses it: drop pieces, open the shop, tap every entry, close. The board
// is rebuilt from the trace (spawns, drops, level-ups, removals), so the close can be checked against it.
TEST_F(JourneyTest, TheShopRemovesExactlyWhatWasTakenWhenItCloses) {
  const std::string script = Flood(20, 700) + "760 tap ShopButton\n800 tap ShopItemButton0\n810 tap ShopItemButton1\n" +
                             "820 tap ShopItemButton2\n830 tap ShopItemButton3\n840 tap ShopItemButton4\n" +
                             "850 tap ShopItemButton5\n900 tap ShopCloseButton\n";
  ASSERT_EQ(Run(script, "--scene NormalGameScene --frames 1100"), 0) << Slurp(dir.path() / "err.txt");
  EXPECT_EQ(Field(trace, "shop", "open"), (std::vector<std::string>{"true", "false"}));

  const std::regex pair(R"re("(\d+)":(\d+))re");
  // Only numbers and booleans are captured, so text values such as the event name never enter the
  // field map and are matched on the raw line instead.
  const std::regex number(R"re("(\w+)":(-?[0-9.]+|true|false))re");
  std::map<int, int> level;     // pieces on the player's board: id -> level
  std::set<int> dropped;        // ids the player dropped
  std::map<int, int> reserved;  // level -> pieces reserved by taken entries
  std::map<int, int> census;    // at the moment the shop closed
  std::map<int, int> removedAtClose;
  int taken = 0, refused = 0, spawnsWhileOpen = 0;
  bool open = false;
  std::string closeFrame;
  // One pass in trace order keeps `level` equal to the board at the line being read, which the
  // count at closing time relies on.
  std::istringstream lines(trace);
  for (std::string line; std::getline(lines, line);) {
    std::map<std::string, std::string> f;
    for (auto it = std::sregex_iterator(line.begin(), line.end(), number); it != std::sregex_iterator(); ++it) {
      f[(*it)[1].str()] = (*it)[2].str();
    }
    const auto event = [&](const char* name) {
      return line.find(std::string("\"event\":\"") + name + "\"") != std::string::npos;
    };
    if (event("shop")) {
      open = f["open"] == "true";
      if (!open) {
        closeFrame = f["frame"];
        // Spawned pieces that were not yet dropped add zero, so the piece still waiting above the
        // board is not counted.
        for (const auto& [id, lv] : level) census[lv] += dropped.count(id);
      }
    } else if (event("spawn")) {
      spawnsWhileOpen += open;
      if (f["player"] == "true") level[std::stoi(f["id"])] = std::stoi(f["level"]);
    } else if (event("drop")) {
      dropped.insert(std::stoi(f["id"]));
    } else if (event("levelup")) {
      level[std::stoi(f["id"])] = std::stoi(f["to"]);
    } else if (event("remove")) {
      const int id = std::stoi(f["id"]);
      // closeFrame is empty until the shop closes, so earlier removals never match. The level has
      // to be looked up before the erase below forgets it.
      if (f["frame"] == closeFrame && level.count(id)) ++removedAtClose[level[id]];
      level.erase(id);
    } else if (event("purchase")) {
      ASSERT_EQ(f["taken"], "true") << "each entry is tapped once";
      ++taken;
      std::smatch m;
      ASSERT_TRUE(std::regex_search(line, m, std::regex(R"re("prices":\{([^}]*)\})re")));
      const std::string prices = m[1].str();
      for (auto it = std::sregex_iterator(prices.begin(), prices.end(), pair); it != std::sregex_iterator(); ++it) {
        // Prices add up across entries: {"2":3} and then {"2":1,"4":2} reserve four pieces of
        // level 2 and two of level 4.
        reserved[std::stoi((*it)[1].str())] += std::stoi((*it)[2].str());
      }
    } else if (event("upgrade") && line.find("\"Delete\"") != std::string::npos) {
      ++reserved[std::stoi(f["level"])];  // one more piece of its target level
    } else if (line.find("돈이 부족합니다.") != std::string::npos) {
      ++refused;
    }
  }
  EXPECT_EQ(taken + refused, 6) << "every tap either takes its entry or is refused";
  ASSERT_GT(taken, 0) << "the board holds enough pieces for some entry";
  EXPECT_EQ(spawnsWhileOpen, 0) << "the match is paused while the shop is open";
  std::map<int, int> expected;
  for (const auto& [lv, n] : reserved) {
    // A reservation is capped by what the board holds: 5 reserved with 3 present expects 3. Levels
    // with none present are left out, because removedAtClose has no zero entries and the maps are
    // compared whole.
    if (const int have = std::min(n, census[lv]); have > 0) expected[lv] = have;
  }
  EXPECT_EQ(removedAtClose, expected);
  EXPECT_EQ(Field(trace, "music", "name").back(), "ST");
}

}  // namespace

}  // namespace mergeduel
