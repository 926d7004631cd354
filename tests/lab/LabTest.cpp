// The lab's pieces on their own: the figures of the report, the record a worker prints, the refusals of
// bad arguments, the pool of child processes, a whole run with stand-in workers and the picture.

#include <cairo.h>
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <set>

#include "game/art/Palette.hpp"
#include "lab/Lab.hpp"
#include "lab/LabPlot.hpp"
#include "lab/LabPool.hpp"
#include "lab/LabReport.hpp"
#include "support/GameFixture.hpp"

namespace mergeduel {
namespace {

// Tests the lab from its arithmetic up to a whole run. Words on the command line become options
// with a list of configurations, worker processes each print one match record, the records are
// summed up per configuration, and the summaries feed the table, JSON, CSV and plot. The early
// tests call these stages directly with small values worked by hand; the pool and run tests start
// real shell processes, so they depend on /bin/sh and on signals. Tests that change environment
// variables put them back or remove them before they end.
TEST(LabFigures, WilsonIntervalMatchesHandWorkedValues) {
  struct Case {
    int count, total;
    double low, high;
  };
  // Worked by hand from the score interval with z = 1.96: the bounds stay inside [0, 1] at both ends.
  for (const Case c : {Case{0, 20, 0.0, 0.1611}, Case{10, 20, 0.2993, 0.7007}, Case{20, 20, 0.8389, 1.0},
                       Case{1, 1, 0.2065, 1.0}, Case{0, 0, 0.0, 0.0}}) {
    // With a count of 0 the upper bound reduces to z² / (n + z²), here 3.8416 / 23.8416 = 0.1611.
    // A total of 0 must give an empty interval at 0 instead of dividing by it.
    const Share s = WilsonShare(c.count, c.total);
    EXPECT_NEAR(s.low, c.low, 1e-4) << c.count << "/" << c.total;
    EXPECT_NEAR(s.high, c.high, 1e-4) << c.count << "/" << c.total;
  }
}

// The position is q * (n - 1) in the ascending values: 0.25 * 3 = 0.75 lies three quarters of the
// way from 1 to 2, so 1.75. A single value answers for any q tried here, and an empty list gives
// 0.
TEST(LabFigures, QuantilesInterpolateBetweenNeighbours) {
  const std::vector<double> v{1, 2, 3, 4};
  EXPECT_DOUBLE_EQ(Quantile(v, 0.25), 1.75);
  EXPECT_DOUBLE_EQ(Quantile(v, 0.5), 2.5);
  EXPECT_DOUBLE_EQ(Quantile(v, 1.0), 4);
  EXPECT_DOUBLE_EQ(Quantile({7}, 0.75), 7);
  EXPECT_DOUBLE_EQ(Quantile({}, 0.5), 0);
}

TEST(LabFigures, UnfinishedMatchesCountButHaveNoLengthAndFaultsAreLeftOut) {
  auto finished = [](bool leftWins, std::uint64_t frames, int exchanges) {
    MatchRecord r;
    r.finished = true;
    r.leftWins = leftWins;
    r.frames = frames;
    r.exchanges = exchanges;
    r.broken = 1;
    return r;
  };
  // Its 9000 frames would be a length of 120 s at 75 frames a second, so it would show up in
  // `lengths` if it were wrongly let in.
  MatchRecord unfinished;
  unfinished.frames = 9000;
  unfinished.exchanges = 3;
  // The missing record stands for a faulted match: it raises `faults` but not `matches`, which is
  // why the averages below divide by 3 and not by 4.
  const ConfigSummary s = Summarize(LabConfig{LabConfig::Kind::Duel, 1, 4, 1},
                                    {finished(true, 750, 2), finished(false, 1500, 4), unfinished, std::nullopt});
  EXPECT_EQ(s.matches, 3);
  EXPECT_EQ(s.unfinished, 1);
  EXPECT_EQ(s.faults, 1);
  EXPECT_EQ(s.leftWins.count, 1);
  EXPECT_EQ(s.rightWins.count, 1);
  EXPECT_DOUBLE_EQ(s.leftWins.rate, 1.0 / 3.0);  // over every recorded match, unfinished ones included
  EXPECT_EQ(s.lengths, (std::vector<double>{10, 20}));
  EXPECT_DOUBLE_EQ(s.lengthMedian, 15);
  // (2 + 4 + 3) / 3: the unfinished match brings its exchanges into the average, just as it brings
  // its 0 into `broken`.
  EXPECT_DOUBLE_EQ(s.exchanges, 3);
  EXPECT_DOUBLE_EQ(s.broken, 2.0 / 3.0);
}

TEST(LabRecord, ReadsBackWhatAWorkerWritesAndNothingElse) {
  MatchRecord r;
  r.finished = true;
  r.frames = 9836;
  r.exchanges = 19;
  r.broken = 12;
  r.critical = 9;
  r.items = 3;
  r.score = 215;
  EXPECT_EQ(ParseRecord(FormatRecord(r)), r);
  // Parsing is all or nothing. A record cut short, a value that is no number, a stray log line and
  // a complete record with one word too many each give no record, so a damaged answer cannot pass
  // as a match full of zeros.
  for (const char* bad :
       {"", "match", "match finished=1", "[info] data in d", "match finished=x leftWins=0",
        "match finished=1 leftWins=0 frames=1 exchanges=0 broken=0 critical=0 items=0 score=0 more"}) {
    EXPECT_EQ(ParseRecord(bad), std::nullopt) << bad;
  }
}

// A match can be played again on its own because its seed does not depend on which worker ran it
// or when.
TEST(LabRecord, MatchSeedsDependOnlyOnTheRunSeedAndTheIndex) {
  EXPECT_EQ(MatchSeed(1, 5), MatchSeed(1, 5));
  EXPECT_NE(MatchSeed(1, 5), MatchSeed(1, 6));
  EXPECT_NE(MatchSeed(1, 5), MatchSeed(2, 5));
}

// Splits on whitespace, so an argument containing a space cannot be tested through it. What the
// parser writes to `out` is dropped; only the result, the options and the error are looked at.
LabParse Parse(const std::string& words, LabOptions& options, std::string& error) {
  std::vector<std::string> args;
  std::istringstream in(words);
  for (std::string w; in >> w;) args.push_back(w);
  std::string out;
  return ParseLabOptions(args, options, out, error);
}

TEST(LabOptions, ReadsConfigurationsInOrderWithDifficultyNamesOrNumbers) {
  LabOptions o;
  std::string error;
  ASSERT_EQ(Parse("--pairs easy:Lunatic,3:3 --merge 3,1 --matches 7 --jobs 2 --seed 0", o, error), LabParse::Run)
      << error;
  // Two pairs and then two merge rules, in the order given: 3 stays ahead of 1. Names and numbers
  // mix freely, with 3:3 read as Hard:Hard.
  ASSERT_EQ(o.configs.size(), 4u);
  EXPECT_EQ(o.configs[0].name(), "Easy:Lunatic");
  EXPECT_EQ(o.configs[1].name(), "Hard:Hard");
  EXPECT_EQ(o.configs[2], (LabConfig{LabConfig::Kind::Solo, 1, 1, 3}));
  EXPECT_EQ(o.configs[3].name(), "merge 1");
  EXPECT_EQ(o.matches, 7);
  EXPECT_EQ(o.jobs, 2u);
  EXPECT_EQ(o.seed, 0u);
  // Without the flag the limit stays unset, which callers can tell apart from any number they were
  // given.
  EXPECT_EQ(o.matchTimeout, std::nullopt);
  ASSERT_EQ(Parse("--match-timeout 9", o, error), LabParse::Run) << error;
  EXPECT_EQ(o.matchTimeout, 9u);

  LabOptions all;
  ASSERT_EQ(Parse("", all, error), LabParse::Run);
  EXPECT_EQ(all.configs.size(), 16u + 3u);  // every pairing of the four difficulties, and the three merge rules
}

// Each key is a command line and each value a text the error must contain. The last pair case
// names one configuration twice, once by name and once by number, so duplicates have to be found
// after the names are resolved.
TEST(LabOptions, RefusesBadArgumentsWithOneLineNamingTheFlag) {
  const std::map<std::string, std::string> cases = {
      {"--pairs Easy", "--pairs"},
      {"--pairs Easy:Nightmare", "--pairs"},
      {"--pairs Easy:Hard,", "--pairs"},
      {"--merge 0", "--merge"},
      {"--merge 1,4", "--merge"},
      {"--matches 0", "--matches"},
      {"--matches -3", "--matches"},
      {"--jobs 0", "--jobs"},
      {"--seed x", "--seed"},
      {"--max-frames 0", "--max-frames"},
      {"--match-timeout 0", "--match-timeout"},
      {"--match-timeout 1.5", "--match-timeout"},
      {"--headless --merge 1 --match-timeout 5", "--match-timeout"},
      {"--out report.txt", "--out"},
      {"--out /no/such/dir/r.json", "--out"},
      {"--plot plot.svg", "--plot"},
      {"--trace t.jsonl", "--trace"},
      {"--headless", "--headless"},
      {"--headless --pairs Easy:Easy,Hard:Hard", "--headless"},
      {"--pairs Easy:Hard,1:3", "twice"},
      {"--frobnicate", "--frobnicate"},
  };
  for (const auto& [words, names] : cases) {
    // Fresh options for each case, so that nothing accepted before one refusal carries over into
    // the next.
    LabOptions o;
    std::string error;
    EXPECT_EQ(Parse(words, o, error), LabParse::ExitError) << words;
    EXPECT_NE(error.find(names), std::string::npos) << words << " -> " << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << words;
  }
}

TEST(LabPool, EveryChildIsReportedOnceWithWhatItWroteOrHowItFailed) {
  // `$$` is the shell's own process id, so the second script dies by a signal instead of exiting
  // with a status. The first writes to both streams, which have to arrive as one text in the order
  // written.
  const std::vector<std::string> scripts = {"echo one; echo two >&2", "kill -SEGV $$", "exit 3", "echo last"};
  std::vector<ChildOutcome> outcomes(scripts.size());
  std::vector<int> calls(scripts.size(), 0);
  // Two children at a time for four scripts, so later ones must wait for a free place. The limit
  // of an hour is there to play no part.
  RunChildren(
      scripts.size(), PoolOptions{2, std::chrono::hours(1), {}},
      [&](std::size_t i) {
        return std::vector<std::string>{"/bin/sh", "-c", scripts[i]};
      },
      [&](std::size_t i, ChildOutcome o) {
        // Outcomes are stored by script index, as children may finish in another order than they
        // started; the counter shows a child reported twice or not at all.
        ++calls[i];
        outcomes[i] = std::move(o);
      });
  EXPECT_EQ(calls, (std::vector<int>{1, 1, 1, 1}));
  EXPECT_TRUE(outcomes[0].ok);
  EXPECT_EQ(outcomes[0].output, "one\ntwo\n");
  EXPECT_FALSE(outcomes[1].ok);
  EXPECT_NE(outcomes[1].failure.find("signal 11"), std::string::npos) << outcomes[1].failure;
  EXPECT_FALSE(outcomes[2].ok);
  EXPECT_EQ(outcomes[2].failure, "exit status 3");
  EXPECT_EQ(outcomes[3].output, "last\n");

  // A program that cannot be started is reported through the same callback as a failed child, with
  // its path in the message.
  ChildOutcome missing;
  RunChildren(
      1, PoolOptions{}, [](std::size_t) { return std::vector<std::string>{"/no/such/program"}; },
      [&](std::size_t, ChildOutcome o) { missing = std::move(o); });
  EXPECT_FALSE(missing.ok);
  EXPECT_NE(missing.failure.find("/no/such/program"), std::string::npos);
}

TEST(LabPool, AChildPastTheLimitIsKilledWhileTheOthersRunOn) {
  // Two children stop themselves, one of them with its output closed first; the third worker plays the rest.
  const std::vector<std::string> scripts = {"echo before; kill -STOP $$", "exec >&- 2>&-; kill -STOP $$", "echo a",
                                            "echo b", "exit 0"};
  std::vector<ChildOutcome> outcomes(scripts.size());
  std::vector<std::size_t> order;
  RunChildren(
      scripts.size(), PoolOptions{3, std::chrono::seconds(1), {}},
      [&](std::size_t i) {
        return std::vector<std::string>{"/bin/sh", "-c", scripts[i]};
      },
      [&](std::size_t i, ChildOutcome o) {
        order.push_back(i);
        outcomes[i] = std::move(o);
      });
  ASSERT_EQ(order.size(), scripts.size());
  // The two stopped children hold two of the three places for the full second, and the three short
  // scripts pass one after another through the third. Compared as a set, since only their coming
  // before the timeouts matters.
  EXPECT_EQ(std::set<std::size_t>(order.begin(), order.begin() + 3), (std::set<std::size_t>{2, 3, 4}));
  for (std::size_t i : {0, 1}) {
    EXPECT_FALSE(outcomes[i].ok) << i;
    EXPECT_TRUE(outcomes[i].timedOut) << i;
    EXPECT_EQ(outcomes[i].failure, "still running after 1 s, killed") << i;
  }
  EXPECT_EQ(outcomes[0].output, "before\n");  // what it wrote before it stopped is kept
  for (std::size_t i : {2, 3, 4}) {
    EXPECT_TRUE(outcomes[i].ok) << i;
    EXPECT_FALSE(outcomes[i].timedOut) << i;
  }
}

TEST(LabPool, ChildrenGetTheGivenVariablesInPlaceOfOursAndTheRestAsTheyAre) {
  ::setenv("MERGEDUEL_POOL_TEST", "ours", 1);
  PoolOptions options;
  // The same name is already set in this process, so the child's output shows which of the two
  // values won.
  options.environment = {"MERGEDUEL_POOL_TEST=theirs"};
  ChildOutcome outcome;
  RunChildren(
      1, options,
      [](std::size_t) {
        // `env` is found on PATH, which the child has from us.
        return std::vector<std::string>{"/bin/sh", "-c", "env | grep '^MERGEDUEL_POOL_TEST='"};
      },
      [&](std::size_t, ChildOutcome o) { outcome = std::move(o); });
  ::unsetenv("MERGEDUEL_POOL_TEST");
  EXPECT_TRUE(outcome.ok) << outcome.failure;
  EXPECT_EQ(outcome.output, "MERGEDUEL_POOL_TEST=theirs\n");
}

// A whole run whose workers are a stand-in for the program: each makes a folder under $TMPDIR, as a match
// does for its data, and prints a finished match's record, except the one given `stopSeed`, which stops
// itself (SIGSTOP) and never answers.
TEST(LabRun, AStoppedMatchIsReportedWithItsReplayCommandAndTheRunExitsOne) {
  test::TempDir dir;
  const auto worker = dir.path() / "worker.sh";
  const auto tmp = dir.path() / "tmp";
  std::filesystem::create_directory(tmp);
  // The value is copied because the setenv below may invalidate the pointer. Afterwards the
  // pointer serves only to tell an unset variable from an empty one.
  const char* oldTmp = std::getenv("TMPDIR");
  const std::string savedTmp = oldTmp ? oldTmp : "";
  ::setenv("TMPDIR", tmp.c_str(), 1);
  // The run below gives no seed, so this relies on a default run seed of 1. Match indices start at
  // 0: this is the second of the three matches, called match 1 in the error.
  const std::uint64_t stopped = MatchSeed(1, 1);
  struct Case {
    std::string stopSeed;
    int status;
    std::string err;
  };
  // The first case stops no worker and must leave stderr empty; the second stops exactly one and
  // expects the full fault line, including the command to replay it.
  for (const Case& c :
       {Case{"none", 0, ""},
        Case{std::to_string(stopped), 1,
             fmt::format("mergeduel lab: Easy:Hard match 1 (seed {0}) timed out: still running after 1 s, killed; "
                         "play it again with: mergeduel lab --pairs Easy:Hard --headless --seed {0} --max-frames "
                         "9000 --trace match.jsonl\n",
                         stopped)}}) {
    {
      // The inner block closes the stream, so the whole script is on disk before a worker is
      // started from it.
      std::ofstream script(worker);
      // The spaces put around the arguments and the pattern make the seed match as a whole word,
      // so a seed that merely begins with the same digits does not stop its worker.
      script << "#!/bin/sh\nmktemp -d >/dev/null\n"
             << "case \" $* \" in *\" --seed " << c.stopSeed << " \"*) kill -STOP $$ ;; esac\n"
             << "echo 'match finished=1 leftWins=1 frames=750 exchanges=2 broken=1 critical=0 items=0 score=0'\n";
    }
    std::filesystem::permissions(worker, std::filesystem::perms::owner_all);
    // Both captures are ended before the first expectation, so a failure message reaches the real
    // output.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int status = RunLab(worker, {"--pairs", "Easy:Hard", "--matches", "3", "--jobs", "2", "--max-frames", "9000",
                                       "--match-timeout", "1"});
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, c.status) << c.stopSeed << "\n" << err;
    EXPECT_EQ(err, c.err) << c.stopSeed;
    // The matches that answered are in the figures either way.
    EXPECT_NE(out.find(fmt::format("{} 100.0%", c.status == 0 ? 3 : 2)), std::string::npos) << out;
    EXPECT_EQ(out.find("1 matches faulted, 1 of them timed out") != std::string::npos, c.status == 1) << out;
    // Nothing a worker made is left, not even by the one that was killed.
    EXPECT_TRUE(std::filesystem::is_empty(tmp)) << c.stopSeed;
  }
  // Restores the variable as it was, unset included; setting it to an empty string would not be
  // the same for later tests.
  if (oldTmp) {
    ::setenv("TMPDIR", savedTmp.c_str(), 1);
  } else {
    ::unsetenv("TMPDIR");
  }
}

TEST(LabReportText, AFaultNamesItsSeedAndTheCommandThatPlaysItAgain) {
  LabReport report;
  report.maxFrames = 5000;
  // The fault does not carry its configuration or the frame limit; the replay command takes both
  // from the report, so the configuration must be in place before the fault is formatted.
  report.configs.push_back(ConfigSummary{});
  report.configs[0].config = LabConfig{LabConfig::Kind::Solo, 1, 1, 2};
  const std::string line = FormatFault(report, LabFault{0, 4, 123456789, "killed by signal 6 (Aborted)"});
  EXPECT_NE(line.find("seed 123456789"), std::string::npos) << line;
  EXPECT_NE(line.find("mergeduel lab --merge 2 --headless --seed 123456789 --max-frames 5000"), std::string::npos)
      << line;
}

TEST(LabReportText, TableJsonAndCsvCarryTheSameFigures) {
  LabReport report;
  report.seed = 7;
  report.matchesPerConfig = 10;
  report.maxFrames = 9000;
  std::vector<std::optional<MatchRecord>> records(10);
  // Three wins of ten for the left side, and lengths of 10 s, 20 s and so on up to 100 s; the
  // median lies between 50 and 60.
  for (std::size_t i = 0; i < records.size(); ++i) {
    MatchRecord r;
    r.finished = true;
    r.leftWins = i < 3;
    r.frames = 750 * (i + 1);
    r.exchanges = 4;
    records[i] = r;
  }
  report.configs.push_back(Summarize(LabConfig{LabConfig::Kind::Duel, 1, 4, 1}, records));
  // One unfinished match, so this configuration has no lengths and the formats have to cope with
  // an empty list.
  report.configs.push_back(Summarize(LabConfig{LabConfig::Kind::Solo, 1, 1, 3}, {MatchRecord{}}));

  const std::string table = FormatTable(report);
  EXPECT_NE(table.find("3 30.0% [10.8%, 60.3%]"), std::string::npos) << table;
  EXPECT_NE(table.find("7 70.0% [39.7%, 89.2%]"), std::string::npos) << table;
  EXPECT_NE(table.find("merge 3 (\?\?\?)"), std::string::npos) << table;
  const std::string json = FormatJson(report);
  EXPECT_NE(json.find("\"leftWins\":{\"count\":3,\"rate\":0.3,"), std::string::npos) << json;
  EXPECT_NE(json.find("\"median\":55,"), std::string::npos) << json;  // 10 s to 100 s in steps of 10
  const std::string csv = FormatCsv(report);
  ASSERT_EQ(std::count(csv.begin(), csv.end(), '\n'), 3);
  const std::string header = csv.substr(0, csv.find('\n'));
  // Cuts out the second line without its newline: it starts one past the header's newline and ends
  // before the next one.
  const std::string row = csv.substr(header.size() + 1, csv.find('\n', header.size() + 1) - header.size() - 1);
  // Equal comma counts catch a column added to the header but not to the rows, or the other way
  // round.
  EXPECT_EQ(std::count(header.begin(), header.end(), ','), std::count(row.begin(), row.end(), ','));
  EXPECT_TRUE(row.starts_with("Easy:Lunatic,duel,Easy,Lunatic,1,10,0,0,3,0.300000,")) << row;
}

TEST(LabPlot, BarsShowEachSidesShareInItsColour) {
  LabReport report;
  report.matchesPerConfig = 10;
  report.maxFrames = 9000;
  // The summary is filled in by hand, so the bar widths checked below do not depend on
  // Summarize().
  ConfigSummary s;
  s.config = LabConfig{LabConfig::Kind::Duel, 1, 4, 1};
  s.matches = 10;
  s.leftWins = WilsonShare(3, 10);
  s.rightWins = WilsonShare(7, 10);
  s.lengths = {60, 90};
  s.lengthMin = s.lengthQ1 = 60;
  s.lengthMedian = 75;
  s.lengthQ3 = s.lengthMax = 90;
  report.configs.push_back(s);
  test::TempDir dir;
  const auto file = dir.path() / "plot.png";
  std::string error;
  ASSERT_TRUE(DrawLabPlot(report, file, &error)) << error;

  cairo_surface_t* png = cairo_image_surface_create_from_png(file.string().c_str());
  // Cairo returns an error surface instead of null when a file cannot be read, so the status has
  // to be checked before the pixels are used.
  ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
  const int stride = cairo_image_surface_get_stride(png);
  const unsigned char* data = cairo_image_surface_get_data(png);
  auto rgb = [&](int x, int y) {
    // The stride counts bytes and may include padding, so the row is found before the cast; x then
    // steps in pixels of 4 bytes. The mask drops the top byte and leaves red, green and blue as
    // hex() packs them.
    const auto* p = reinterpret_cast<const std::uint32_t*>(data + y * stride) + x;
    return *p & 0xFFFFFF;
  };
  auto hex = [](Rgba8 c) { return (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b; };
  // The first row of the win panel: 3 in 10 for the left board, from the plot's left edge (x 300 to 1360),
  // sampled away from the interval whiskers on the row's centre line.
  const int row = 110 + 80 + 22 + 9;
  // The bar is 1060 pixels wide, so 3 in 10 ends at x = 300 + 318 = 618. The samples at 450 and
  // 1160 lie well to either side of it.
  EXPECT_EQ(rgb(300 + 150, row), hex(kTierColors[0]));
  EXPECT_EQ(rgb(1360 - 200, row), hex(kTierColors[1]));
  // The pixel data belongs to the surface, so this comes after the last read.
  cairo_surface_destroy(png);
}

}  // namespace
}  // namespace mergeduel
