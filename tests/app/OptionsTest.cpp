/*
 * Checks the command line parser and the input script parser directly, without starting the game.
 * Argument lists go through the Parse helper, or straight to ParseOptions where the printed text
 * matters, and come back as an outcome, filled options and an error. Scripts go in as string
 * streams and come back as an event list or a refusal. The refusal tests are tables of bad input
 * paired with the text that the error must contain, and much of the rest sits right on a limit.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/InputScript.hpp"
#include "app/Options.hpp"

namespace mergeduel {

namespace {

using mergeduel::AppOptions;
using mergeduel::ParseOutcome;

// The list is taken by value because the program name has to be put in front, where argv holds it.
// Text meant for standard output is dropped, so the help and version tests call ParseOptions
// themselves.
ParseOutcome Parse(std::vector<const char*> args, AppOptions& options, std::string& error) {
  args.insert(args.begin(), "mergeduel");
  std::string out;
  return mergeduel::ParseOptions(static_cast<int>(args.size()), args.data(), options, out, error);
}

TEST(OptionsTest, DefaultsAndEveryFlag) {
  AppOptions o;
  std::string error;
  ASSERT_EQ(Parse({}, o, error), ParseOutcome::Run) << error;
  EXPECT_EQ(o.scene, "LobbyScene");
  EXPECT_FALSE(o.headless);
  // The seed is optional, and unset differs from zero, which is a valid seed.
  EXPECT_FALSE(o.seed);

  AppOptions all;
  ASSERT_EQ(Parse({"--scene", "StreamingScene", "--data-dir", "/tmp/x", "--seed", "42", "--headless", "--frames", "600",
                   "--screenshot", "out.PNG", "--trace", "t.jsonl", "--log-level", "warn", "--mute", "--fullscreen",
                   "--record", "rec.txt"},
                  all, error),
            ParseOutcome::Run)
      << error;
  EXPECT_EQ(all.scene, "StreamingScene");
  EXPECT_EQ(*all.dataDir, "/tmp/x");
  EXPECT_EQ(*all.seed, 42u);
  EXPECT_TRUE(all.headless);
  EXPECT_EQ(*all.frames, 600u);
  // The upper-case extension is accepted and the name is kept as typed, while shot.jpg is refused
  // in the next test.
  EXPECT_EQ(*all.screenshot, "out.PNG");
  EXPECT_EQ(*all.trace, "t.jsonl");
  EXPECT_EQ(all.logLevel, eng::LogLevel::Warn);
  EXPECT_TRUE(all.mute);
  EXPECT_TRUE(all.fullscreen);
  EXPECT_EQ(*all.record, "rec.txt");
}

TEST(OptionsTest, BadFlagsAreRefusedWithOneLine) {
  struct Case {
    std::vector<const char*> args;
    std::string mustMention;
  };
  // 18446744073709551616 is 2^64, one more than 64 bits can hold, and the 23-digit value is far
  // beyond it. Both must be reported as out of range rather than wrapped. The lower bounds differ:
  // a seed may be 0, but a run needs at least one frame.
  const Case cases[] = {
      {{"--scene", "Nowhere"}, "LobbyScene, NormalGameScene, CpuBattleGameScene, StreamingScene"},
      {{"--frames", "0"}, "--frames"},
      {{"--frames", "many"}, "--frames"},
      {{"--frames", "18446744073709551616"}, "from 1 to 18446744073709551615"},
      {{"--frames", "99999999999999999999999"}, "from 1 to 18446744073709551615"},
      {{"--seed", "18446744073709551616"}, "from 0 to 18446744073709551615"},
      {{"--data-dir", ""}, "--data-dir: the path is empty"},
      {{"--trace", ""}, "--trace: the path is empty"},
      {{"--record", ""}, "--record: the path is empty"},
      {{"--seed", "-3"}, "--seed"},
      {{"--screenshot", "shot.jpg"}, ".png"},
      {{"--log-level", "loud"}, "loud"},
      {{"--input", "/no/such/file"}, "--input"},
      {{"--bogus"}, "--bogus"},
  };
  for (const Case& c : cases) {
    // Fresh options and a fresh error for each case keep one refusal from hiding in the leftovers
    // of another.
    AppOptions o;
    std::string error;
    EXPECT_EQ(Parse(c.args, o, error), ParseOutcome::ExitError) << c.args[0];
    EXPECT_NE(error.find(c.mustMention), std::string::npos) << error;
    // The message carries no line break, not even at its end; printing one is left to the caller.
    EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
    EXPECT_NE(error.find("run with --help"), std::string::npos) << error;
  }
}

TEST(OptionsTest, NumbersUpToTheLargestAreTakenExactly) {
  AppOptions o;
  std::string error;
  ASSERT_EQ(Parse({"--seed", "18446744073709551615", "--frames", "18446744073709551615"}, o, error), ParseOutcome::Run)
      << error;
  // This is 2^64 - 1, which a detour through a signed or floating-point type would not preserve.
  EXPECT_EQ(*o.seed, 18446744073709551615u);
  EXPECT_EQ(*o.frames, 18446744073709551615u);
  ASSERT_EQ(Parse({"--seed", "4294967301"}, o, error), ParseOutcome::Run);
  // The value is 2^32 + 5, so a cut to 32 bits would leave 5.
  EXPECT_EQ(*o.seed, 4294967301u) << "not cut to 32 bits";
}

TEST(InputScriptTest, AReplayEndsItsTailAfterTheLastEventOrAtTheLargestFrame) {
  constexpr std::uint64_t kMax = 18446744073709551615u;
  EXPECT_EQ(mergeduel::ReplayEnd(0), 75u);
  EXPECT_EQ(mergeduel::ReplayEnd(10), 85u);
  // The largest event frame whose full tail of 75 still fits: the sum is exactly the maximum.
  EXPECT_EQ(mergeduel::ReplayEnd(kMax - 75), kMax);
  // Plain addition would wrap round to frame 64 and end the replay long before its event, so the
  // end is held at the maximum.
  EXPECT_EQ(mergeduel::ReplayEnd(kMax - 10), kMax) << "the event still arrives";
  EXPECT_EQ(mergeduel::ReplayEnd(kMax), kMax);
}

TEST(OptionsTest, HelpExitsCleanly) {
  AppOptions o;
  std::string error, out;
  const char* args[] = {"mergeduel", "--help"};
  EXPECT_EQ(mergeduel::ParseOptions(2, args, o, out, error), ParseOutcome::ExitOk);
  EXPECT_NE(out.find("--headless"), std::string::npos);
  EXPECT_NE(out.find("mergeduel lab"), std::string::npos) << "the lab is a command of its own";
  // The trailing space matters: it shows that the placeholder is the bare N, with no type tag or
  // default attached.
  EXPECT_NE(out.find("--seed N "), std::string::npos) << out;
  // The parser's own type tags and defaults say nothing to a player.
  for (const char* tag : {"TEXT", "UINT", "INT", ":N", "=info", "=LobbyScene", "FILE:"}) {
    EXPECT_EQ(out.find(tag), std::string::npos) << tag << " in\n" << out;
  }
}

TEST(OptionsTest, VersionIsOneLineAndDebugKeysAFlag) {
  for (const char* flag : {"--version", "-v"}) {
    AppOptions o;
    std::string error, out;
    const char* args[] = {"mergeduel", flag};
    EXPECT_EQ(mergeduel::ParseOptions(2, args, o, out, error), ParseOutcome::ExitOk) << flag;
    // Equality with the whole output rules out any extra line.
    EXPECT_EQ(out, mergeduel::VersionLine() + "\n");
  }
  // The pattern has to match the entire line. The git part is optional, so a version without a
  // commit hash passes too.
  EXPECT_TRUE(std::regex_match(mergeduel::VersionLine(), std::regex(R"(mergeduel \d+\.\d+\.\d+( \(git [0-9a-f]+\))?)")))
      << mergeduel::VersionLine();

  AppOptions o;
  std::string error;
  ASSERT_EQ(Parse({"--debug-keys"}, o, error), ParseOutcome::Run) << error;
  EXPECT_TRUE(o.debugKeys);
  EXPECT_FALSE(AppOptions{}.debugKeys);
}

TEST(InputScriptTest, ReadsEveryEventKind) {
  std::istringstream in(
      "# a comment\n"
      "\n"
      "10 down 540 300   # trailing comment\n"
      "12 move 300.5 310\n"
      "14 up\n"
      "20 tap Start Button\n"
      "20 key Space\n");
  mergeduel::InputScript script;
  std::string error;
  ASSERT_TRUE(mergeduel::ParseInputScript(in, script, error)) << error;
  // Seven lines give five events, since the comment line and the empty line add none. Two events
  // may share a frame, as the last two do at 20.
  ASSERT_EQ(script.events.size(), 5u);
  using K = mergeduel::InputEvent::Kind;
  EXPECT_EQ(script.events[0].kind, K::Down);
  EXPECT_EQ(script.events[0].frame, 10u);
  EXPECT_EQ(script.events[0].x, 540.0f);
  EXPECT_EQ(script.events[1].x, 300.5f);
  EXPECT_EQ(script.events[2].kind, K::Up);
  EXPECT_EQ(script.events[3].name, "Start Button") << "a name may hold spaces";
  EXPECT_EQ(script.events[4].kind, K::Key);
  // SDL uses 0 for an unknown key, so any other value means that the name was resolved.
  EXPECT_NE(script.events[4].key, 0);
  EXPECT_EQ(script.lastFrame(), 20u);
}

TEST(InputScriptTest, LongLinesAndHugeFilesAreRefusedWithoutReadingThemWhole) {
  struct Case {
    std::string text;
    const char* error;
  };
  // The prefix "1 tap " is 6 bytes, so the line is exactly kMaxLineBytes long without its line
  // break. One more x makes it too long.
  const std::string okLine = "1 tap " + std::string(mergeduel::kMaxLineBytes - 6, 'x');
  // The second text has no line break at all, so the reader must give up inside a line. The third
  // consists of empty lines amounting to nine eighths of kMaxBytes, so only the limit on the whole
  // file can refuse it.
  const Case cases[] = {
      {"1 up\n" + okLine + "x\n", "line 2: longer than 4096 bytes"},
      {std::string(mergeduel::kMaxLineBytes * 3, '\0'), "line 1: longer than"},
      {std::string(mergeduel::kMaxBytes / 8, '\n') + std::string(mergeduel::kMaxBytes, '\n'), "the file is larger"},
  };
  for (const Case& c : cases) {
    std::istringstream in(c.text);
    mergeduel::InputScript script;
    std::string error;
    EXPECT_FALSE(mergeduel::ParseInputScript(in, script, error));
    EXPECT_NE(error.find(c.error), std::string::npos) << "got: " << error;
  }
  // A line exactly at the limit is accepted, which together with the first case above fixes the
  // boundary.
  std::istringstream fits("1 up\n" + okLine + "\n");
  mergeduel::InputScript script;
  std::string error;
  EXPECT_TRUE(mergeduel::ParseInputScript(fits, script, error)) << error;
}

TEST(InputScriptTest, BadLinesAreRefusedWithTheirNumber) {
  struct Case {
    const char* text;
    const char* error;
  };
  // Most of these fail on their first line. The two-line texts show that the reported number is
  // that of the faulty line, and that frames may not go backwards.
  const Case cases[] = {
      {"x down 1 2\n", "line 1: \"x\" is not a frame number"},
      {"1 up\n2 down 1\n", "line 2: down needs X and Y"},
      {"1 move a b\n", "line 1: X and Y must be numbers"},
      {"5 up\n3 up\n", "line 2: frame 3 comes after frame 5"},
      {"1 jump\n", "line 1: unknown event \"jump\""},
      {"1 key NoSuchKey\n", "line 1: unknown key \"NoSuchKey\""},
      {"1 tap\n", "line 1: tap needs the name"},
      {"1 up now\n", "line 1: up takes nothing"},
      {"7\n", "line 1: missing event"},
      {"0 up\n", "line 1: frame 0 never comes: the first frame is 1"},
      {"18446744073709551616 up\n", "line 1: frame 18446744073709551616 is past the last one there is"},
      // the lines a recording adds
  };
  for (const Case& c : cases) {
    std::istringstream in(c.text);
    mergeduel::InputScript script;
    std::string error;
    EXPECT_FALSE(mergeduel::ParseInputScript(in, script, error)) << c.text;
    // Searching backwards from position 0 can match only at the start, so the message must begin
    // with this text but may go on, for instance with a list of valid names.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << "got: " << error;
  }
}

TEST(InputScriptTest, ReadsTheLinesARecordingAdds) {
  std::istringstream in(
      "1 window 486 1026\n"
      "1 dt 0.0133333337\n"
      "2 keydown Left Shift\n"
      "3 keyup Left Shift\n"
      "3 paddown a\n"
      "4 padup dpleft\n"
      "4 pad start\n"
      "5 padaxis leftx -32768\n"
      "6 focus out\n"
      "7 focus in\n"
      "8 end\n");
  mergeduel::InputScript script;
  std::string error;
  ASSERT_TRUE(mergeduel::ParseInputScript(in, script, error)) << error;
  using K = mergeduel::InputEvent::Kind;
  // The list runs parallel to the script, one kind per line. The two words of "focus out" and
  // "focus in" select one kind each.
  const K kinds[] = {K::Window, K::Dt,      K::KeyDown,  K::KeyUp,   K::PadDown, K::PadUp,
                     K::Pad,    K::PadAxis, K::FocusOut, K::FocusIn, K::End};
  // Equal lengths are required before the loop and the fixed indexes below may be used.
  ASSERT_EQ(script.events.size(), std::size(kinds));
  for (std::size_t i = 0; i < std::size(kinds); ++i) EXPECT_EQ(script.events[i].kind, kinds[i]) << "line " << i + 1;
  // Exact equality is intended: nine significant digits identify a single-precision value
  // uniquely, so a recorded time step replays without drift.
  EXPECT_EQ(script.events[1].seconds, 1.0f / 75.0f) << "nine digits bring the float back exactly";
  EXPECT_EQ(script.events[2].key, SDLK_LSHIFT) << "a key name may hold spaces";
  EXPECT_EQ(script.events[4].code, SDL_CONTROLLER_BUTTON_A);
  EXPECT_EQ(script.events[7].code, SDL_CONTROLLER_AXIS_LEFTX);
  // The lowest 16-bit value checks that the sign and the full range of an axis survive.
  EXPECT_EQ(script.events[7].value, -32768);
  // The end frame is optional because a script need not contain an end event; here it comes from
  // the last line.
  EXPECT_EQ(script.endFrame(), std::optional<std::uint64_t>(8));
  // The starting size is taken from the window event on frame 1.
  EXPECT_EQ(script.startSize(), (std::optional<std::pair<int, int>>{{486, 1026}}));
}

}  // namespace

}  // namespace mergeduel
