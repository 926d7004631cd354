// The end of a match as a player meets it, through the real program: once a duel, a solo match or an
// auto-play match is over, whatever the player presses (Escape, the pad's B or Start, the window losing
// focus, the pause button, any point that was a control of play) leaves the way back to the lobby within
// reach of the pointer and of the focus ring, and starts nothing of the match again.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Scene.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/RectTransform.hpp"
#include "support/GameFixture.hpp"

namespace {

constexpr float kReferenceHeight = 2280.0f;

// Drops on the play area every 10 frames, turn about at the given points, from frame 200 to `until`.
std::string Drops(std::vector<int> xs, int y, int until) {
  std::string out;
  std::size_t i = 0;
  for (int f = 200; f < until; f += 10, ++i) {
    const int x = xs[i % xs.size()];
    out += fmt::format("{} down {} {}\n{} move {} {}\n{} up\n", f, x, y, f + 1, x, y, f + 3);
  }
  return out;
}

class EndOfMatchTest : public test::GameFixture {
 protected:
  struct Run {
    int status = -1;
    std::string trace, err;
    // The events after the end of the first match of the run.
    std::vector<std::string> AfterEnd() const {
      std::vector<std::string> out;
      std::istringstream lines(trace);
      bool ended = false;
      for (std::string line; std::getline(lines, line);) {
        if (ended) out.push_back(line);
        ended = ended || line.find("\"event\":\"gameover\"") != std::string::npos;
      }
      return out;
    }
    int EndFrame() const {
      const auto at = trace.find("\"event\":\"gameover\"");
      if (at == std::string::npos) return -1;
      const auto from = trace.rfind("{\"frame\":", at) + 9;
      return std::stoi(trace.substr(from));
    }
    std::string LastScene() const {
      const auto at = trace.rfind("\"event\":\"scene\",\"name\":\"");
      if (at == std::string::npos) return "";
      const auto from = at + 24;
      return trace.substr(from, trace.find('"', from) - from);
    }
  };

  Run Play(const std::string& args, const std::string& script) {
    test::TempDir dir;
    std::ofstream(dir.path() / "input.txt") << script;
    const std::string cmd = "cd '" + dir.path().string() + "' && '" + MERGEDUEL_BINARY +
                            "' --headless --data-dir data --input input.txt --trace trace.jsonl " + args +
                            " >out.txt 2>err.txt";
    const int raw = std::system(cmd.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, test::Slurp(dir.path() / "trace.jsonl"),
            test::Slurp(dir.path() / "err.txt")};
  }

  // A press and a release at the centre of every control of play in `sceneName` (the overlay panels and the
  // results left out), where they lie when the scene starts: in input-file units, origin top left.
  std::string PressesOnControls(const std::string& sceneName, int frame) {
    LoadScene(sceneName);
    Step();
    std::string out;
    for (const auto& o : scene().objects()) {
      if (!o->GetComponent<eng::Button>()) continue;
      bool overlay = false;
      for (const eng::GameObject* g = o.get(); g; g = g->parent()) {
        overlay = overlay || g->name() == "PopupCanvas" || g->name() == "ResultCanvas";
      }
      if (overlay) continue;
      const eng::Rect r = o->GetComponent<eng::RectTransform>()->ReferenceRect();
      out += fmt::format("{} down {} {}\n{} up\n", frame, r.x + r.width / 2, kReferenceHeight - (r.y + r.height / 2),
                         frame + 2);
      frame += 10;
      controls.push_back(o->name());
    }
    return out;
  }

  struct Row {
    const char* name;
    std::string lines;
    int heldAt = 0;  // the frame in which the row picks up the piece, if it does
  };

  // Every row: the match ended before `after` frames, the row's lines then reach the lobby, and nothing
  // after the end picked up or dropped a piece, used an item, opened the shop or paused the match.
  void Check(const std::string& args, const std::string& toTheEnd, int after, const std::vector<Row>& rows) {
    for (const Row& row : rows) {
      SCOPED_TRACE(row.name);
      const Run run = Play(args, toTheEnd + row.lines);
      ASSERT_EQ(run.status, 0) << run.err;
      const int end = run.EndFrame();
      ASSERT_GT(end, 0) << "the match ended";
      ASSERT_LT(end, after);
      EXPECT_EQ(run.LastScene(), "LobbyScene");
      if (row.heldAt > 0) {
        EXPECT_NE(run.trace.find(
                      fmt::format("{{\"frame\":{},\"event\":\"sound\",\"name\":\"8 Bit click sound 1\"", row.heldAt)),
                  std::string::npos)
            << "the piece was picked up before the end";
      }
      for (const std::string& line : run.AfterEnd()) {
        if (line.find("\"event\":\"scene\"") != std::string::npos) break;  // the next match, or the lobby
        for (const char* never : {"\"event\":\"drop\",\"id\":", "\"event\":\"item\"", "\"event\":\"shop\"",
                                  "\"name\":\"8 Bit click sound 1\"", "\"name\":\"Shop\""}) {
          EXPECT_EQ(line.find(never), std::string::npos) << line;
        }
      }
    }
  }

  std::vector<std::string> controls;
};

TEST_F(EndOfMatchTest, AFinishedDuelAlwaysLeavesTheWayBackToTheLobby) {
  // Easy, chosen in the lobby; the player's towers by the left wall overflow the computer first, at frame
  // 6129, while items are offered.
  const std::string duel = "5 tap VersusButton\n20 tap EasyButton\n" + Drops({120, 140}, 940, 6120);
  const std::string presses = PressesOnControls("CpuBattleGameScene", 6300);
  ASSERT_EQ(controls, (std::vector<std::string>{"ExitButton", "CeilingATKButton", "SizeATKButton", "CeilingDEFButton",
                                                "SizeDEFButton", "ShopButton"}));
  const std::string back = "6500 tap LobbyButton\n";
  Check("--seed 1 --scene LobbyScene", duel, 6300,
        {
            {"Escape", "6300 key Escape\n" + back},
            {"pad B", "6300 pad b\n" + back},
            {"pad Start", "6300 pad start\n" + back},
            {"focus lost", "6300 focus out\n6310 focus in\n" + back},
            {"the pause button", "6300 tap ExitButton\n" + back},
            {"every control of play", presses + back},
            {"the shop button's end beside the result", "6300 down 880 1840\n6302 up\n" + back},
            {"a piece held as the duel ends", "6122 down 130 940\n6300 up\n" + back, 6122},
            {"the focus ring after Escape", "6300 key Escape\n6320 key Tab\n6330 key Tab\n6340 key Return\n"},
        });
}

TEST_F(EndOfMatchTest, AFinishedSoloMatchAlwaysLeavesTheScoreBoardsWayBack) {
  // The tower in the middle overflows at frame 7869; the score board's button is in by 8000.
  const std::string solo = Drops({540}, 300, 7860);
  const std::string presses = PressesOnControls("NormalGameScene", 8000);
  ASSERT_EQ(controls, (std::vector<std::string>{"ExitButton", "ShopButton"}));
  const std::string back = "8100 tap ReturnButton\n";
  Check("--seed 4 --scene NormalGameScene", solo, 8000,
        {
            {"Escape", "8000 key Escape\n" + back},
            {"pad B", "8000 pad b\n" + back},
            {"focus lost", "8000 focus out\n8010 focus in\n" + back},
            {"every control of play", presses + back},
            {"a piece held as the match ends", "7864 down 540 300\n8000 up\n" + back, 7864},
            {"the focus ring after Escape", "8000 key Escape\n8020 key Tab\n8030 key Return\n"},
        });
}

TEST_F(EndOfMatchTest, AutoPlayBetweenMatchesAlwaysLeavesTheWayBack) {
  // Seed 3 ends its first match at frame 8027 and starts the next 225 frames later. The back key leaves
  // auto-play as its Lobby button does: there is nothing to pause.
  const std::string none;
  Check("--seed 3 --scene StreamingScene", none, 8100,
        {
            {"Escape", "8100 key Escape\n"},
            {"pad B", "8100 pad b\n"},
            {"focus lost", "8100 focus out\n8110 focus in\n8150 tap LobbyButton\n"},
            {"the Lobby button under the results", "8150 tap LobbyButton\n"},
            {"the scene's own Lobby button", "8150 tap AutoPlayLobbyButton\n"},
            {"the focus ring", "8100 key Tab\n8110 key Tab\n8120 key Return\n"},
        });
}

// While auto-play runs, too: the back key used to pause it behind a backdrop with no dialog on it.
TEST_F(EndOfMatchTest, TheBackKeyLeavesARunningAutoPlayForTheLobby) {
  for (const char* back : {"key Escape", "pad b", "pad start"}) {
    SCOPED_TRACE(back);
    const Run run = Play("--seed 3 --scene StreamingScene", fmt::format("100 {}\n200 end\n", back));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.LastScene(), "LobbyScene");
    EXPECT_EQ(run.trace.find("\"event\":\"popup\""), std::string::npos);
  }
}

}  // namespace
