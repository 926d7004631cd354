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

namespace mergeduel {

namespace {

constexpr float kReferenceHeight = 2280.0f;

// Drops on the play area every 10 frames, turn about at the given points, from frame 200 to `until`.
std::string Drops(const std::vector<int>& xs, int y, int until) {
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

  // A press and a release at the centre of every control of play in `sceneName` (the overlay panels, the
  // results and the mute control left out), where they lie when the scene starts: in input-file units, origin top left.
  std::string PressesOnControls(const std::string& sceneName, int frame) {
    LoadScene(sceneName);
    Step();
    std::string out;
    for (const auto& o : scene().objects()) {
      if (!o->GetComponent<eng::Button>()) continue;
      if (o->name() == "MuteButton") continue;  // not a control of play: it mutes whatever the match does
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

  // A seed whose first match, played with `lead` and then drops at `xs` (none when empty), ends within a
  // few minutes of play, and the frame it ends in. The rows replay the same lines up to just before that
  // frame, so their match ends there too. Which seeds end early moves with any change to the physics, so
  // the first of a few that does is taken.
  struct Ending {
    std::string args;
    int frame = -1;
  };
  Ending EndOf(const std::string& scene, const std::string& lead, const std::vector<int>& xs, int y) {
    const int limit = 12000;
    const std::string drops = xs.empty() ? "" : Drops(xs, y, limit);
    for (const int seed : {1, 11, 22, 3, 14, 5, 7, 12, 2, 4}) {
      const std::string args = fmt::format("--seed {} --scene {}", seed, scene);
      const Run run = Play(args + fmt::format(" --frames {}", limit), lead + drops);
      if (run.EndFrame() > 0) return {args, run.EndFrame()};
    }
    ADD_FAILURE() << "no seed ends its first match within " << limit << " frames";
    return {};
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
  // Easy, chosen in the lobby; the player's towers by the left wall overflow the computer first, while items
  // are offered. The rows play the same drops up to shortly before the end and then press. The drops stop
  // 25 frames before it: a drop, the waiting piece's return, the next piece's making and its growth take up
  // to 20 frames, so the piece the held row picks up waits by then whatever the drops' phase at the end.
  const std::string lobby = "5 tap VersusButton\n20 tap EasyButton\n";
  const auto [args, end] = EndOf("LobbyScene", lobby, {120, 140}, 940);
  ASSERT_GT(end, 0);
  const std::string duel = lobby + Drops({120, 140}, 940, end - 25);
  const int at = end + 171;
  const std::string presses = PressesOnControls("CpuBattleGameScene", at);
  ASSERT_EQ(controls, (std::vector<std::string>{"ExitButton", "CeilingATKButton", "SizeATKButton", "CeilingDEFButton",
                                                "SizeDEFButton", "ShopButton"}));
  const std::string back = fmt::format("{} tap LobbyButton\n", at + 200);
  Check(args, duel, at,
        {
            {"Escape", fmt::format("{} key Escape\n", at) + back},
            {"pad B", fmt::format("{} pad b\n", at) + back},
            {"pad Start", fmt::format("{} pad start\n", at) + back},
            {"focus lost", fmt::format("{} focus out\n{} focus in\n", at, at + 10) + back},
            {"the pause button", fmt::format("{} tap ExitButton\n", at) + back},
            {"every control of play", presses + back},
            {"the shop button's end beside the result", fmt::format("{} down 880 1840\n{} up\n", at, at + 2) + back},
            {"a piece held as the duel ends", fmt::format("{} down 130 940\n{} up\n", end - 5, at) + back, end - 5},
            // The ring goes pause, mute, Lobby.
            {"the focus ring after Escape",
             fmt::format("{} key Escape\n{} key Tab\n{} key Tab\n{} key Tab\n{} key Return\n", at, at + 20, at + 30,
                         at + 40, at + 50)},
        });
}

TEST_F(EndOfMatchTest, AFinishedSoloMatchAlwaysLeavesTheScoreBoardsWayBack) {
  // The tower in the middle overflows; the score board's button is in 131 frames later.
  const auto [args, end] = EndOf("NormalGameScene", "", {540}, 300);
  ASSERT_GT(end, 0);
  const std::string solo = Drops({540}, 300, end - 9);
  const int at = end + 131;
  const std::string presses = PressesOnControls("NormalGameScene", at);
  ASSERT_EQ(controls, (std::vector<std::string>{"ExitButton", "ShopButton"}));
  const std::string back = fmt::format("{} tap ReturnButton\n", at + 100);
  Check(args, solo, at,
        {
            {"Escape", fmt::format("{} key Escape\n", at) + back},
            {"pad B", fmt::format("{} pad b\n", at) + back},
            {"focus lost", fmt::format("{} focus out\n{} focus in\n", at, at + 10) + back},
            {"every control of play", presses + back},
            {"a piece held as the match ends", fmt::format("{} down 540 300\n{} up\n", end - 5, at) + back, end - 5},
            {"the focus ring after Escape",
             fmt::format("{} key Escape\n{} key Tab\n{} key Return\n", at, at + 20, at + 30)},
        });
}

TEST_F(EndOfMatchTest, AutoPlayBetweenMatchesAlwaysLeavesTheWayBack) {
  // The next match starts 225 frames after the end of the first. The back key leaves auto-play as its Lobby
  // button does: there is nothing to pause.
  const auto [args, end] = EndOf("StreamingScene", "", {}, 0);
  ASSERT_GT(end, 0);
  const int at = end + 73;
  const std::string none;
  Check(args, none, at,
        {
            {"Escape", fmt::format("{} key Escape\n", at)},
            {"pad B", fmt::format("{} pad b\n", at)},
            {"focus lost", fmt::format("{} focus out\n{} focus in\n{} tap LobbyButton\n", at, at + 10, at + 50)},
            {"the Lobby button under the results", fmt::format("{} tap LobbyButton\n", at + 50)},
            {"the scene's own Lobby button", fmt::format("{} tap AutoPlayLobbyButton\n", at + 50)},
            {"the focus ring",
             fmt::format("{} key Tab\n{} key Tab\n{} key Tab\n{} key Return\n", at, at + 10, at + 20, at + 30)},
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

}  // namespace mergeduel
