/*
 * Turns the lab's command line into a list of configurations, plays every match of each in a child
 * process and reports the results. RunLab has two roles: with --headless it plays one match itself
 * and prints its record; otherwise it starts the given program again with --headless for each
 * match and reads those records back. A pool thread runs the children while the calling thread
 * draws the progress line, and the two share the counters, records and faults under one mutex.
 * Once the pool is joined, the results are summarised, printed and written to the requested files.
 */
#include "lab/Lab.hpp"

#include <fmt/format.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <system_error>
#include <thread>

#include "engine/core/Escape.hpp"
#include "engine/core/Log.hpp"
#include "lab/CommandWords.hpp"
#include "lab/LabPlot.hpp"
#include "lab/LabPool.hpp"
#include "lab/LabReport.hpp"

namespace mergeduel {

namespace {

constexpr int kDifficulties = 4;
constexpr int kMergeRules = 3;

std::string Lower(std::string s) {
  // The character goes through unsigned char because tolower is undefined for negative values,
  // which bytes above 127 can be where char is signed.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// "Easy" (any case) or "1".
std::optional<int> ParseDifficulty(const std::string& text) {
  for (int level = 1; level <= kDifficulties; ++level) {
    if (Lower(text) == Lower(DifficultyLabel(level)) || text == std::to_string(level)) return level;
  }
  return std::nullopt;
}

// Empty items are kept: "1,,2" gives "1", "" and "2". Both callers then refuse the empty one by
// name instead of passing over a slip in the list.
std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> items;
  std::size_t start = 0;
  for (;;) {
    const auto comma = text.find(',', start);
    items.push_back(text.substr(start, comma - start));
    if (comma == std::string::npos) return items;
    start = comma + 1;
  }
}

std::string Extension(const std::filesystem::path& p) { return Lower(p.extension().string()); }

bool WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  // Closed before the test, so that a failure while flushing the last buffered bytes, such as a
  // full disk, also counts as a failed write.
  out.close();
  return static_cast<bool>(out);
}

// Trailing newlines are dropped first, otherwise output ending in one would give an empty last
// line.
std::string LastLine(const std::string& text) {
  std::string_view v = text;
  while (!v.empty() && v.back() == '\n') v.remove_suffix(1);
  const auto nl = v.rfind('\n');
  return std::string(nl == std::string_view::npos ? v : v.substr(nl + 1));
}

// The record a worker printed: its last line that is one.
std::optional<MatchRecord> RecordIn(const std::string& output) {
  std::optional<MatchRecord> found;
  std::size_t start = 0;
  while (start < output.size()) {
    auto end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    // The search goes on after a hit, so a later record replaces an earlier one and other printed
    // lines are ignored.
    if (auto r = ParseRecord(std::string_view(output).substr(start, end - start))) found = r;
    start = end + 1;
  }
  return found;
}

// Rounds up before splitting, so 59.2 seconds becomes 60 and reads "1m00s", never "60s".
std::string Duration(double seconds) {
  const auto s = static_cast<long>(std::ceil(seconds));
  return s >= 60 ? fmt::format("{}m{:02}s", s / 60, s % 60) : fmt::format("{}s", s);
}

}  // namespace

std::uint64_t DefaultMatchTimeout(std::uint64_t maxFrames) {
  // A headless match runs some 25,000 frames a second in an optimised build and under 1,000 in a sanitizer
  // build on a busy machine: a minute to start, and 5 ms a frame, leaves the slow one several times its need.
  return 60 + maxFrames / 200;
}

// Checks everything that can be checked before a match is played, so a bad word costs no waiting.
// The options are filled in as the checks go, so after a refusal they may be half set and are not
// to be used.
LabParse ParseLabOptions(const std::vector<std::string>& args, LabOptions& options, std::string& out,
                         std::string& error) {
  CLI::App app{"mergeduel lab: plays many headless matches on every core and reports how they went.", "mergeduel lab"};
  app.get_formatter()->column_width(30);
  std::string pairs, merges, outFile, plotFile, traceFile;
  int matches = options.matches;
  unsigned jobs = 0;
  app.add_option("--pairs", pairs, "Duels to play, LEFT:RIGHT difficulties, e.g. Easy:Lunatic,Hard:Hard");
  app.add_option("--merge", merges, "Solo boards to play by the auto-play player, one per merge rule, e.g. 1,2,3");
  app.add_option("--matches", matches, "Matches per configuration")->check(WholeNumber(1))->default_str("100");
  app.add_option("--jobs", jobs, "Matches played at once (default: one per core)")->check(WholeNumber(1));
  app.add_option("--seed", options.seed, "Seed of the run; match i plays with a seed made from it and i")
      ->check(WholeNumber(0))
      ->default_str("1");
  app.add_option("--max-frames", options.maxFrames, "Frames (1/75 s each) after which a match counts as unfinished")
      ->check(WholeNumber(1))
      ->default_str("135000");
  std::uint64_t matchTimeout = 0;
  auto* timeoutOpt =
      app.add_option("--match-timeout", matchTimeout,
                     "Seconds a match may run before it is killed and reported (default 60 + max-frames / 200)")
          ->check(WholeNumber(1));
  app.add_option("--out", outFile, "Also write the report to FILE.json or FILE.csv");
  app.add_option("--plot", plotFile, "Draw win rates and match lengths into FILE.png");
  app.add_flag("--headless", options.headless,
               "Play the one configuration's match with exactly --seed here and print its record");
  app.add_option("--trace", traceFile, "With --headless: write the match's events to FILE");

  try {
    // CLI11 takes a vector of words in reverse order, last word first, hence the reverse
    // iterators.
    app.parse(std::vector<std::string>(args.rbegin(), args.rend()));
  } catch (const CLI::CallForHelp&) {
    out = app.help();
    return LabParse::ExitOk;
  } catch (const CLI::ParseError& e) {
    error = FirstLine(e.what());
    return LabParse::ExitError;
  }
  options.matches = matches;
  options.jobs = jobs;
  // Stored only when the flag was given: unset means the default worked out from the frame limit,
  // and lets --headless refuse the flag below.
  if (timeoutOpt->count() > 0) options.matchTimeout = matchTimeout;

  options.configs.clear();
  if (!pairs.empty()) {
    for (const std::string& item : SplitList(pairs)) {
      const auto colon = item.find(':');
      // A missing colon leaves both sides empty, so it is refused by the same test as an unknown
      // difficulty. A second colon ends up in the right-hand word, which then matches no
      // difficulty.
      const auto left = colon == std::string::npos ? std::nullopt : ParseDifficulty(item.substr(0, colon));
      const auto right = colon == std::string::npos ? std::nullopt : ParseDifficulty(item.substr(colon + 1));
      if (!left || !right) {
        error = fmt::format(
            "--pairs: \"{}\" is not LEFT:RIGHT with each one of Easy, Normal, Hard, Lunatic (or 1 to 4)", item);
        return LabParse::ExitError;
      }
      options.configs.push_back(LabConfig{LabConfig::Kind::Duel, *left, *right, 1});
    }
  }
  if (!merges.empty()) {
    for (const std::string& item : SplitList(merges)) {
      // Compared as characters: exactly one, from '1' to '0' + 3, so "03" and "4" are both
      // refused.
      if (item.size() != 1 || item[0] < '1' || item[0] > '0' + kMergeRules) {
        error = fmt::format("--merge: \"{}\" is not a merge rule: 1 ({}), 2 ({}) or 3 ({})", item, MergeCaption(1),
                            MergeCaption(2), MergeCaption(3));
        return LabParse::ExitError;
      }
      options.configs.push_back(LabConfig{LabConfig::Kind::Solo, 1, 1, item[0] - '0'});
    }
  }
  // The full grid is 4 x 4 duels and 3 solo boards, 19 configurations, which at 100 matches each
  // makes 1,900 matches.
  if (options.configs.empty()) {  // neither given: the whole grid and every merge rule
    for (int left = 1; left <= kDifficulties; ++left) {
      for (int right = 1; right <= kDifficulties; ++right) {
        options.configs.push_back(LabConfig{LabConfig::Kind::Duel, left, right, 1});
      }
    }
    for (int merge = 1; merge <= kMergeRules; ++merge) {
      options.configs.push_back(LabConfig{LabConfig::Kind::Solo, 1, 1, merge});
    }
  }
  for (std::size_t i = 0; i < options.configs.size(); ++i) {
    // Looks for each configuration among those before it; finding none returns the end of that
    // range. The comparison is made after parsing, so "Easy:Hard,1:3" is caught as the same duel
    // written twice.
    if (std::find(options.configs.begin(), options.configs.begin() + static_cast<long>(i), options.configs[i]) !=
        options.configs.begin() + static_cast<long>(i)) {
      error = fmt::format("\"{}\" is asked for twice", options.configs[i].name());
      return LabParse::ExitError;
    }
  }

  if (!outFile.empty()) {
    const std::string ext = Extension(outFile);
    // The ending also chooses the format when the report is written, so it has to be one of these
    // two.
    if (ext != ".json" && ext != ".csv") {
      error = fmt::format("--out: \"{}\" must end in .json or .csv", outFile);
      return LabParse::ExitError;
    }
    options.out = outFile;
  }
  if (!plotFile.empty()) {
    if (Extension(plotFile) != ".png") {
      error = fmt::format("--plot: \"{}\" must end in .png", plotFile);
      return LabParse::ExitError;
    }
    options.plot = plotFile;
  }
  for (const auto& [flag, path] : {std::pair{"--out", options.out}, std::pair{"--plot", options.plot}}) {
    // Tested now because the files are written only after the last match, when a mistyped folder
    // would cost the whole run. A bare file name has an empty parent path and means the current
    // folder.
    if (path && !path->parent_path().empty() && !std::filesystem::is_directory(path->parent_path())) {
      error = fmt::format("{}: no directory {}", flag, path->parent_path().string());
      return LabParse::ExitError;
    }
  }
  if (!traceFile.empty()) options.trace = traceFile;
  if (options.headless) {
    if (options.configs.size() != 1 || (pairs.empty() && merges.empty())) {
      error = "--headless plays one match: give exactly one --pairs or --merge configuration";
      return LabParse::ExitError;
    }
    if (options.out || options.plot || options.matchTimeout) {
      error = "--headless prints one match's record: --out, --plot and --match-timeout are for a whole run";
      return LabParse::ExitError;
    }
  } else if (options.trace) {
    error = "--trace: only with --headless, which plays one match";
    return LabParse::ExitError;
  }
  return LabParse::Run;
}

int RunLab(const std::filesystem::path& program, const std::vector<std::string>& args) {
  LabOptions options;
  std::string out, error;
  switch (ParseLabOptions(args, options, out, error)) {
    case LabParse::ExitOk:
      std::fputs(out.c_str(), stdout);
      return 0;
    case LabParse::ExitError:
      std::fprintf(stderr, "mergeduel lab: %s\n", eng::OneLine(error).c_str());
      return 2;
    case LabParse::Run:
      break;
  }

  if (options.headless) {
    // One match in this process: what every worker runs, and how a reported match is played again.
    eng::Log::SetLevel(eng::LogLevel::Off);
    try {
      const MatchRecord record = PlayMatch(options.configs.front(), options.seed, options.maxFrames, options.trace);
      std::printf("%s\n", FormatRecord(record).c_str());
      return 0;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "mergeduel lab: %s\n", eng::OneLine(e.what()).c_str());
      return 1;
    }
  }

  // hardware_concurrency may return 0 when the count is unknown, so at least one job is used.
  const unsigned jobs = options.jobs > 0 ? options.jobs : std::max(1u, std::thread::hardware_concurrency());
  const std::size_t perConfig = static_cast<std::size_t>(options.matches);
  const std::size_t total = options.configs.size() * perConfig;
  // One slot per match, by configuration and then match number. A slot still empty at the end
  // belongs to a match that gave no record.
  std::vector<std::vector<std::optional<MatchRecord>>> records(options.configs.size(),
                                                               std::vector<std::optional<MatchRecord>>(perConfig));
  LabReport report;
  report.seed = options.seed;
  report.matchesPerConfig = options.matches;
  report.maxFrames = options.maxFrames;

  // Guards the done count, the records and the faults, which onDone changes while the loop below
  // waits.
  std::mutex mutex;
  std::condition_variable changed;
  std::size_t done = 0;
  // Matches are numbered straight through all configurations: with 100 each, number 250 is match
  // 50 of configuration 2, both counted from 0.
  auto argvFor = [&](std::size_t i) {
    const LabConfig& c = options.configs[i / perConfig];
    std::vector<std::string> argv{program.string(), "lab"};
    if (c.kind == LabConfig::Kind::Duel) {
      argv.insert(argv.end(), {"--pairs", c.name()});
    } else {
      argv.insert(argv.end(), {"--merge", std::to_string(c.merge)});
    }
    // The seed is mixed here and the worker plays it as given. It depends on the match number but
    // not the configuration, so every configuration meets the same series of seeds.
    argv.insert(argv.end(), {"--headless", "--seed", std::to_string(MatchSeed(options.seed, i % perConfig)),
                             "--max-frames", std::to_string(options.maxFrames)});
    return argv;
  };
  auto onDone = [&](std::size_t i, const ChildOutcome& outcome) {
    const std::size_t c = i / perConfig, m = i % perConfig;
    // Parsed before the lock is taken, to keep the locked part short. A match that ran out of
    // frames still prints a record, with finished=0, and is not a fault.
    std::optional<MatchRecord> record = outcome.ok ? RecordIn(outcome.output) : std::nullopt;
    std::lock_guard lock(mutex);
    if (record) {
      records[c][m] = record;
    } else {
      std::string reason = outcome.ok ? "it printed no record" : outcome.failure;
      // The last line of output is added because it is often where a failing program says why.
      if (const std::string last = LastLine(outcome.output); !last.empty()) reason += fmt::format(" (\"{}\")", last);
      report.faults.push_back(LabFault{c, m, MatchSeed(options.seed, m), reason, outcome.timedOut});
    }
    ++done;
    changed.notify_all();
  };

  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  const bool progress = ::isatty(STDERR_FILENO) != 0;
  // The workers make their data folders in one of the run's own, so that what a killed worker leaves behind
  // goes with it at the end.
  std::optional<ScratchDir> runDir;
  try {
    runDir.emplace("mergeduel-lab-run-");
  } catch (const std::system_error& e) {
    std::fprintf(stderr, "mergeduel lab: %s\n", e.what());
    return 1;
  }
  PoolOptions pool;
  pool.jobs = jobs;
  pool.timeLimit = std::chrono::duration<double>(
      static_cast<double>(options.matchTimeout.value_or(DefaultMatchTimeout(options.maxFrames))));
  // A worker makes its data folder under the system's temporary path, which follows TMPDIR, so
  // this places it inside the run's folder.
  pool.environment = {"TMPDIR=" + runDir->path().string()};
  // The thread uses this function's locals by reference, so it has to be joined before any of them
  // goes away.
  std::thread players([&] { RunChildren(total, pool, argvFor, onDone); });
  {
    std::unique_lock lock(mutex);
    auto shown = start;
    while (done < total) {
      // The wait gives up the mutex, letting onDone in, and ends after 250 ms even if no match
      // finished, so the time left keeps moving during long matches.
      changed.wait_for(lock, std::chrono::milliseconds(250));
      // A few times a second at most, however fast matches finish.
      if (!progress || Clock::now() - shown < std::chrono::milliseconds(250)) continue;
      shown = Clock::now();
      const double elapsed = std::chrono::duration<double>(shown - start).count();
      const double rate = elapsed > 0 ? static_cast<double>(done) / elapsed : 0;
      // For example, 300 of 1,900 matches done in 60 seconds is 5 a second, so the 1,600 left show
      // as "5m20s".
      const std::string left = rate > 0 ? Duration(static_cast<double>(total - done) / rate) : "?";
      // The carriage return and the erase code redraw the same terminal line, which is why nothing
      // is drawn when stderr is not a terminal.
      std::fprintf(stderr, "\r\033[Klab: %zu/%zu matches, %.1f matches/s, %s left", done, total, rate, left.c_str());
    }
  }
  // The last match can be counted before RunChildren has returned, so the folder is removed only
  // after the join. From here on this thread is alone and needs no lock.
  players.join();
  runDir.reset();
  if (progress) {
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    std::fprintf(stderr, "\r\033[Klab: %zu matches in %.1f s, %.1f matches/s on %u jobs\n", total, elapsed,
                 static_cast<double>(total) / elapsed, jobs);
  }

  // Faults in a fixed order, whichever finished first.
  std::sort(report.faults.begin(), report.faults.end(), [](const LabFault& a, const LabFault& b) {
    return std::pair(a.config, a.match) < std::pair(b.config, b.match);
  });
  for (std::size_t c = 0; c < options.configs.size(); ++c)
    report.configs.push_back(Summarize(options.configs[c], records[c]));

  std::fputs(FormatTable(report).c_str(), stdout);
  // Flushed so that the table comes out before the fault lines, which go to stderr, when both
  // streams lead to the same place.
  std::fflush(stdout);
  int status = report.faults.empty() ? 0 : 1;
  for (const LabFault& fault : report.faults)
    std::fprintf(stderr, "mergeduel lab: %s\n", FormatFault(report, fault).c_str());
  // The report and the plot are still written when matches faulted, and a failure of one does not
  // stop the other; either failure only turns the exit status to 1.
  if (options.out) {
    const std::string text = Extension(*options.out) == ".csv" ? FormatCsv(report) : FormatJson(report);
    if (!WriteFile(*options.out, text)) {
      std::fprintf(stderr, "mergeduel lab: --out: cannot write %s\n", options.out->string().c_str());
      status = 1;
    }
  }
  if (options.plot && !DrawLabPlot(report, *options.plot, &error)) {
    std::fprintf(stderr, "mergeduel lab: --plot: %s\n", error.c_str());
    status = 1;
  }
  return status;
}

}  // namespace mergeduel
