// The program as a user runs it: a separate process, its exit status, its files.

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/GameFixture.hpp"

namespace mergeduel {

namespace {

struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class ProgramTest : public ::testing::Test {
 protected:
  // Runs the program with `args` (shell words) and `env` assignments in front.
  Result Run(const std::string& args, const std::string& env = "") {
    const auto out = dir.path() / "stdout.txt";
    const auto err = dir.path() / "stderr.txt";
    const std::string cmd = "cd '" + dir.path().string() + "' && " + env + " '" + MERGEDUEL_BINARY + "' " + args +
                            " >'" + out.string() + "' 2>'" + err.string() + "'";
    const int raw = std::system(cmd.c_str());
    Result r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = Slurp(out);
    r.err = Slurp(err);
    return r;
  }
  std::filesystem::path P(const std::string& name) const { return dir.path() / name; }
  test::TempDir dir;
};

// Width and height from a PNG's header.
std::pair<int, int> PngSize(const std::filesystem::path& p) {
  const std::string bytes = Slurp(p);
  if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return {0, 0};
  auto be32 = [&](std::size_t at) {
    return (static_cast<unsigned char>(bytes[at]) << 24) | (static_cast<unsigned char>(bytes[at + 1]) << 16) |
           (static_cast<unsigned char>(bytes[at + 2]) << 8) | static_cast<unsigned char>(bytes[at + 3]);
  };
  return {static_cast<int>(be32(16)), static_cast<int>(be32(20))};
}

TEST_F(ProgramTest, HeadlessAutoPlayWritesScreenshotAndTrace) {
  const Result r =
      Run("--headless --frames 600 --scene StreamingScene --screenshot out.png --trace t.jsonl "
          "--data-dir data");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto [w, h] = PngSize(P("out.png"));
  ASSERT_GT(w, 0);
  EXPECT_NEAR(static_cast<double>(w) / h, 9.0 / 19.0, 0.01);
  std::istringstream trace(Slurp(P("t.jsonl")));
  std::string first;
  std::getline(trace, first);
  EXPECT_EQ(first, R"({"frame":0,"event":"scene","name":"StreamingScene"})");
}

// Solo, the duel, and two people on one screen (whose right board takes the arrows and Enter).
TEST_F(ProgramTest, SameSeedAndInputGiveTheSameTrace) {
  std::ofstream(P("drops.txt")) << "20 down 300 300\n24 move 320 300\n28 up\n90 down 700 300\n95 up\n"
                                   "150 key Left\n152 key Space\n220 down 540 300\n222 up\n"
                                   "260 keydown Right\n270 keyup Right\n272 key Return\n";
  for (const std::string scene : {"NormalGameScene", "CpuBattleGameScene", "FriendBattleGameScene"}) {
    const std::string args = "--headless --seed 99 --scene " + scene + " --input drops.txt --frames 500 ";
    ASSERT_EQ(Run(args + "--trace a.jsonl --data-dir da-" + scene).status, 0);
    ASSERT_EQ(Run(args + "--trace b.jsonl --data-dir db-" + scene).status, 0);
    const std::string a = Slurp(P("a.jsonl"));
    EXPECT_GT(std::count(a.begin(), a.end(), '\n'), 10) << scene;
    EXPECT_NE(a.find("\"event\":\"drop\""), std::string::npos) << scene;
    EXPECT_EQ(a, Slurp(P("b.jsonl"))) << scene;
  }
}

// The two boards step side by side on threads: a run is the same on one thread as on several, twice over.
TEST_F(ProgramTest, TwoBoardsRunTheSameOnOneThreadAsOnSeveral) {
  for (const char* scene : {"CpuBattleGameScene", "StreamingScene"}) {
    const std::string args = fmt::format("--headless --seed 12 --scene {} --frames 3000 --log-level off ", scene);
    std::vector<std::string> traces;
    for (const char* threads : {"1", "4", "4"}) {
      const std::string name = fmt::format("{}-{}-{}.jsonl", scene, threads, traces.size());
      ASSERT_EQ(Run(args + "--trace " + name + " --data-dir d" + std::to_string(traces.size()),
                    std::string("MERGEDUEL_PHYSICS_THREADS=") + threads)
                    .status,
                0);
      traces.push_back(Slurp(P(name)));
    }
    EXPECT_NE(traces[0].find("\"event\":\"levelup\",\"id\""), std::string::npos) << scene;
    EXPECT_NE(traces[0].find("\"player\":false"), std::string::npos) << scene << ": the right board plays";
    EXPECT_EQ(traces[0], traces[1]) << scene;
    EXPECT_EQ(traces[1], traces[2]) << scene;
  }
}

TEST_F(ProgramTest, SeedsThatDifferAbove32BitsGiveDifferentGames) {
  const std::string args = "--headless --scene NormalGameScene --frames 30 --data-dir data ";
  ASSERT_EQ(Run(args + "--seed 5 --trace a.jsonl").status, 0);
  ASSERT_EQ(Run(args + "--seed 4294967301 --trace b.jsonl").status, 0);
  EXPECT_NE(Slurp(P("a.jsonl")), Slurp(P("b.jsonl")));
}

TEST_F(ProgramTest, BadFlagsExitWithStatusTwoAndOneLine) {
  for (const std::string& args :
       {std::string("--scene Elsewhere"), std::string("--frames -1"), std::string("--no-such-flag"),
        std::string("--headless --record no/such/dir/rec.txt")}) {
    const Result r = Run(args);
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(r.err.rfind("mergeduel: ", 0), 0u) << r.err;
  }
  std::ofstream(P("bad.txt")) << "1 down 1 1\n2 wiggle\n";
  const Result bad = Run("--headless --input bad.txt");
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("line 2"), std::string::npos) << bad.err;
}

TEST_F(ProgramTest, BytesOfABadInputFileArePrintedEscapedOnOneLine) {
  struct Case {
    std::string line;
    int status;
    std::string says;
  };
  const Case cases[] = {
      {"1 \x1b[31mjump\n", 2, "mergeduel: --input: in.txt: line 1: unknown event \"\\x1B[31mjump\" (use down,"},
      {"1 pad \xff\"\x01X\n", 2, "mergeduel: --input: in.txt: line 1: unknown gamepad button \"\\xFF\\\"\\x01X\" (a,"},
      {"2 tap Lobby\x1b]0;mine\x07\n", 1,
       "mergeduel: input line 1: no active interface object named \"Lobby\\x1B]0;mine\\x07\" to tap\n"},
  };
  for (const Case& c : cases) {
    std::ofstream(P("in.txt"), std::ios::binary) << c.line;
    const Result r = Run("--headless --frames 5 --data-dir data --log-level off --input in.txt");
    EXPECT_EQ(r.status, c.status) << c.says;
    EXPECT_EQ(r.err.rfind(c.says, 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(r.err.find_first_of("\x1b\x01\x07\xff"), std::string::npos) << r.err;
  }
}

TEST_F(ProgramTest, VersionIsOneLineAndAMistakePointsToHelp) {
  const Result version = Run("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("mergeduel ", 0), 0u) << version.out;
  EXPECT_EQ(std::count(version.out.begin(), version.out.end(), '\n'), 1) << version.out;
  EXPECT_EQ(version.err, "");

  const Result help = Run("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("mergeduel lab"), std::string::npos) << help.out;
  const Result wrong = Run("--no-such-flag");
  EXPECT_EQ(wrong.status, 2);
  EXPECT_NE(wrong.err.find("run with --help"), std::string::npos) << wrong.err;
}

// F9 rains attack pieces on the player's board: a debug key, which a release build leaves dead unless asked.
TEST_F(ProgramTest, TheDebugKeyWorksInAReleaseBuildOnlyWhenAskedFor) {
#ifndef NDEBUG
  GTEST_SKIP() << "a debug build has its debug keys on";
#endif
  std::ofstream(P("none.txt")) << "";
  std::ofstream(P("f9.txt")) << "100 key F9\n200 key F9\n";
  const std::string args = "--headless --seed 3 --scene CpuBattleGameScene --frames 300 ";
  ASSERT_EQ(Run(args + "--input none.txt --data-dir d1 --trace none.jsonl").status, 0);
  ASSERT_EQ(Run(args + "--input f9.txt --data-dir d2 --trace f9.jsonl").status, 0);
  ASSERT_EQ(Run(args + "--input f9.txt --data-dir d3 --trace asked.jsonl --debug-keys").status, 0);
  EXPECT_EQ(Slurp(P("none.jsonl")), Slurp(P("f9.jsonl"))) << "F9 changed the game without --debug-keys";
  std::istringstream asked(Slurp(P("asked.jsonl")));
  bool rained = false;
  for (std::string line; std::getline(asked, line);) {
    rained = rained ||
             (line.find(R"("event":"spawn")") != std::string::npos &&
              line.find(R"("player":true)") != std::string::npos && line.find(R"("attack":true)") != std::string::npos);
  }
  EXPECT_TRUE(rained) << "with --debug-keys F9 drops attack pieces on the player's side";
}

// The icon the build installs: a PNG of each size asked for, or an SVG drawn as shapes.
TEST_F(ProgramTest, TheIconCommandWritesThePngOrSvgAskedFor) {
  for (int size : {16, 48, 512}) {
    const std::string file = "icon" + std::to_string(size) + ".png";
    const Result r = Run("icon --size " + std::to_string(size) + " --output " + file);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(PngSize(P(file)), std::make_pair(size, size));
  }
  ASSERT_EQ(Run("icon --size 256 --output icon.svg").status, 0);
  const std::string svg = Slurp(P("icon.svg"));
  EXPECT_NE(svg.find("<svg"), std::string::npos);
  EXPECT_NE(svg.find(R"(viewBox="0 0 256 256")"), std::string::npos) << svg.substr(0, 300);
  EXPECT_EQ(svg.find("<image"), std::string::npos) << "shapes, not pixels";

  for (const std::string& args : {std::string("--size 7 --output a.png"), std::string("--output a.jpg"),
                                  std::string("--size 5000 --output a.png"), std::string("--size 64")}) {
    const Result r = Run("icon " + args);
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_NE(r.err.find("run with --help"), std::string::npos) << r.err;
  }
  EXPECT_EQ(Run("icon --output no/such/dir/a.png").status, 1);

  // A name with a line break and an escape byte is quoted with escapes: the message stays one line.
  const std::string odd[] = {R"x("$(printf 'a\nb\033[31m.jpg')")x", R"x("$(printf 'no/such\n\033/a.png')")x"};
  for (const std::string& output : odd) {
    const Result r = Run("icon --size 16 --output " + output);
    EXPECT_NE(r.status, 0) << output;
    EXPECT_EQ(r.err.find('\033'), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find("\\x1B"), std::string::npos) << r.err;
  }
}

TEST_F(ProgramTest, AFailedWriteOrTapExitsWithOneAndSaysWhyEvenWithTheLogOff) {
  std::filesystem::create_symlink("/dev/full", P("full.png"));
  std::ofstream(P("tap.txt")) << "2 tap NoSuchButton\n";
  struct Case {
    std::string args, says;
  };
  const Case cases[] = {
      {"--screenshot full.png", "mergeduel: --screenshot: could not write full.png (No space left on device)\n"},
      {"--trace /dev/full", "mergeduel: --trace: could not write /dev/full (No space left on device)\n"},
      {"--input tap.txt", "mergeduel: input line 1: no active interface object named \"NoSuchButton\" to tap\n"},
  };
  for (const Case& c : cases) {
    const Result r = Run("--headless --frames 5 --data-dir data --log-level off " + c.args);
    EXPECT_EQ(r.status, 1) << c.args;
    EXPECT_EQ(r.err, c.says);
  }
  EXPECT_EQ(std::filesystem::symlink_status("/dev/full").type(), std::filesystem::file_type::character);
}

TEST_F(ProgramTest, TroubleOpeningTheStoresIsInTheTrace) {
  std::filesystem::create_directories(P("data/settings.db"));
  const Result r = Run("--headless --frames 2 --data-dir data --trace t.jsonl --log-level off");
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream trace(Slurp(P("t.jsonl")));
  std::string first, second;
  std::getline(trace, first);
  std::getline(trace, second);
  EXPECT_EQ(first.rfind(R"({"frame":0,"event":"log","text":"settings store: cannot use )", 0), 0u) << first;
  EXPECT_EQ(second, R"({"frame":0,"event":"scene","name":"LobbyScene"})");
}

TEST_F(ProgramTest, InputFromAPipeOrADeviceIsRefused) {
  ASSERT_EQ(mkfifo(P("pipe").c_str(), 0600), 0);
  for (const std::string& input : {P("pipe").string(), std::string("/dev/zero")}) {
    const Result r = Run("--headless --data-dir data --input " + input, "timeout 20");
    EXPECT_EQ(r.status, 2) << input;
    EXPECT_EQ(r.err, "mergeduel: --input: " + input + " is not a regular file\n");
  }
}

TEST_F(ProgramTest, WithoutADisplayTheWindowedGamePointsToHeadless) {
  // SDL looks for every kind of display itself; a runtime folder keeps the Wayland library from printing
  // its own complaint about a missing one, so only the game's line is left to check.
  const Result r = Run("--frames 5", "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_RUNTIME_DIR='" +
                                         dir.path().string() + "'");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("--headless"), std::string::npos) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

TEST_F(ProgramTest, OpensARealWindowUnderXvfb) {
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
  // Under the sanitizers this one run is not leak-checked: the graphics driver leaks on its own and is
  // unloaded before the leak report, so its leaks cannot be told from ours by name. The headless runs, which
  // drive the same game code, are leak-checked.
  const std::string noDriverLeaks = std::getenv("ASAN_OPTIONS") ? "ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" " : "";
  const Result r =
      Run("--frames 40 --mute --screenshot win.png --data-dir data",
          "env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy " + noDriverLeaks + "xvfb-run -a -s '-screen 0 1280x1024x24'");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto [w, h] = PngSize(P("win.png"));
  EXPECT_GT(w, 0);
  EXPECT_GT(h, w) << "a portrait window";
}

// A tap presses only what a player could press: an object covered at its centre (here the pause button
// under the open leave dialog) is refused, the run ends with 1 and standard error names the object, even
// with the log turned off.
TEST_F(ProgramTest, ATapOnACoveredObjectIsRefused) {
  std::ofstream(P("taps.txt")) << "5 tap ExitButton\n60 tap ExitButton\n";
  const Result r =
      Run("--headless --scene NormalGameScene --input taps.txt --data-dir data --log-level off "
          "--trace t.jsonl");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("mergeduel: input line 2: \"ExitButton\" is covered by"), std::string::npos) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  const std::string trace = Slurp(P("t.jsonl"));
  EXPECT_EQ(trace.find("\"name\":\"Main_Exit\""), trace.rfind("\"name\":\"Main_Exit\""))
      << "the dialog was asked to open once: the second tap pressed nothing";
}

// The lab: its report must not depend on how many matches run at once, and a match played alone with its
// seed gives the same record again.
TEST_F(ProgramTest, LabReportIsTheSameWhateverTheNumberOfJobs) {
  const std::string args = "lab --pairs Easy:Lunatic,Normal:Hard --merge 1 --matches 3 --max-frames 1500 ";
  const Result one = Run(args + "--jobs 1 --out one.json");
  ASSERT_EQ(one.status, 0) << one.err;
  const Result many = Run(args + "--jobs 4 --out many.json");
  ASSERT_EQ(many.status, 0) << many.err;
  EXPECT_EQ(one.out, many.out);
  EXPECT_EQ(Slurp(P("one.json")), Slurp(P("many.json")));
  EXPECT_NE(one.out.find("Easy:Lunatic"), std::string::npos) << one.out;
  EXPECT_NE(Slurp(P("one.json")).find("\"name\":\"merge 1\""), std::string::npos);
  EXPECT_EQ(one.err, "");  // no progress line when standard error is not a terminal

  const Result replay = Run("lab --pairs Easy:Lunatic --headless --seed 42 --max-frames 1500 --trace t.jsonl");
  ASSERT_EQ(replay.status, 0) << replay.err;
  EXPECT_EQ(Run("lab --pairs Easy:Lunatic --headless --seed 42 --max-frames 1500").out, replay.out);
  EXPECT_TRUE(replay.out.starts_with("match finished=")) << replay.out;
  // Computer against computer, as in auto-play: both boards drop.
  const std::string duel = Slurp(P("t.jsonl"));
  EXPECT_TRUE(duel.starts_with(R"({"frame":0,"event":"scene","name":"StreamingScene"})")) << duel.substr(0, 80);
  EXPECT_NE(duel.find(R"("player":true,"x":)"), std::string::npos);
  EXPECT_NE(duel.find(R"("player":false,"x":)"), std::string::npos);

  // A solo board, played by the auto-play player through presses on the play area (never on a button).
  ASSERT_EQ(Run("lab --merge 2 --headless --seed 3 --max-frames 1500 --trace solo.jsonl").status, 0);
  const std::string solo = Slurp(P("solo.jsonl"));
  EXPECT_TRUE(solo.starts_with(R"({"frame":0,"event":"scene","name":"NormalGameScene"})"));
  std::size_t drops = 0;
  for (auto at = solo.find(R"("event":"drop")"); at != std::string::npos; at = solo.find(R"("event":"drop")", at + 1)) {
    ++drops;
  }
  EXPECT_GT(drops, 10u);
  EXPECT_EQ(solo.find(R"("event":"popup")"), std::string::npos) << "a press opened a panel";

  const Result bad = Run("lab --pairs Easy:Lunatic --matches two");
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(std::count(bad.err.begin(), bad.err.end(), '\n'), 1) << bad.err;
}

}  // namespace

namespace {

// The trace's how-to-play and panel events, one "frame event detail" string each.
std::vector<std::string> HowToEvents(const std::string& trace) {
  std::vector<std::string> out;
  std::istringstream in(trace);
  for (std::string line; std::getline(in, line);) {
    const auto frame = line.substr(9, line.find(',') - 9);
    if (line.find("\"event\":\"howto\"") != std::string::npos) {
      const auto at = line.find("\"page\":") + 7;
      out.push_back(frame + " page " + line.substr(at, line.find(',', at) - at));
    } else if (line.find("\"event\":\"popup\"") != std::string::npos) {
      const auto at = line.find("\"name\":\"") + 8;
      out.push_back(frame + " popup " + line.substr(at, line.find('"', at) - at));
    }
  }
  return out;
}

}  // namespace

TEST_F(ProgramTest, HowToPlayOpensOnTheFirstStartOnlyTurnsByKeyAndTapAndComesBackFromTheButton) {
  // First start: the pages open by themselves; keys and taps turn them, Escape closes, the lobby is free again.
  std::ofstream(P("first.txt")) << "5 key Right\n8 key Left\n11 tap HowToNextButton\n14 key Return\n17 pad dpright\n"
                                   "20 key Escape\n25 tap SoloButton\n";
  Result r = Run("--headless --how-to-play --data-dir data --input first.txt --trace t1.jsonl");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(HowToEvents(Slurp(P("t1.jsonl"))),
            (std::vector<std::string>{"1 popup Main_HowTo", "1 page 1", "5 page 2", "8 page 1", "12 page 2",
                                      "14 page 3", "17 page 4", "20 page 0", "26 popup Main_N_mode"}));

  // Seen: the next start opens the lobby; the button brings the pages back, and Next after the last closes.
  std::string input = "5 tap HowToButton\n";
  for (int i = 0; i < 7; ++i) input += std::to_string(10 + 3 * i) + " tap HowToNextButton\n";
  input += "40 tap VersusButton\n";
  std::ofstream(P("again.txt")) << input;
  r = Run("--headless --how-to-play --data-dir data --input again.txt --trace t2.jsonl");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> again = HowToEvents(Slurp(P("t2.jsonl")));
  ASSERT_EQ(again.size(), 10u);
  EXPECT_EQ(again.front(), "6 popup Main_HowTo");
  EXPECT_EQ(again[1], "6 page 1");
  EXPECT_EQ(again[7], "26 page 7");
  EXPECT_EQ(again[8], "29 page 0") << "Done on the last page closes";
  EXPECT_EQ(again[9], "41 popup Main_VS_mode");

  // Headless runs leave a fresh folder's first start alone unless asked, so existing input files keep working.
  r = Run("--headless --data-dir fresh --frames 20 --trace t3.jsonl");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(HowToEvents(Slurp(P("t3.jsonl"))).empty());
}

}  // namespace mergeduel
