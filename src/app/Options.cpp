/*
 * Turns the command line into an AppOptions. ParseOptions hands argv to ParseWords, which declares
 * the flags on a CLI11 parser, collects most values as text in local strings, then checks and
 * converts them into the optional fields. Plain switches such as --mute are bound straight to the
 * options and are written during the parse itself, so a run that ends in ExitError can leave the
 * options partly filled; they are complete only when the outcome is Run.
 */
#include "app/Options.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

#include "game/shell/mScene.hpp"
#include "lab/CommandWords.hpp"

namespace mergeduel {

std::string VersionLine() {
  std::string line = "mergeduel " MERGEDUEL_VERSION;
  // An empty commit leaves the suffix out. NetDuel::BuildId feeds this whole line into the build
  // id of the handshake, so a change to its wording reaches further than the --version output.
  if (const std::string_view commit = MERGEDUEL_COMMIT; !commit.empty()) line += fmt::format(" (git {})", commit);
  return line;
}

namespace {

ParseOutcome ParseWords(int argc, const char* const* argv, AppOptions& options, std::string& out, std::string& error) {
  CLI::App app{"mergeduel: drop round pieces, merge equal ones, keep the container from overflowing.", "mergeduel"};
  app.get_formatter()->column_width(28);
  // The lab and the icon are read before this parser sees the words (they have flags of their own), so they
  // are named here.
  app.footer(
      "Also:\n"
      "  mergeduel lab [FLAGS]     Play many headless matches and report how they went\n"
      "                            (mergeduel lab --help shows its flags)\n"
      "  mergeduel icon --size N --output FILE\n"
      "                            Write the game's icon, FILE.png or FILE.svg");

  const std::vector<std::string> scenes(kSceneNames.begin(), kSceneNames.end());
  // Starts from the caller's value, so the scene check after the parse also covers a run without
  // --scene.
  std::string scene = options.scene;
  std::string dataDir, screenshot, input, trace, record, logLevel = "info";
  // Numbers stay text until the parse is over: WholeNumber checks them there, and ReadWholeNumber
  // converts them further down.
  std::string seed, frames, hostPort, join, replayNet;

  app.add_option("--scene", scene, fmt::format("Scene to open: {} (default LobbyScene)", fmt::join(scenes, ", ")))
      ->option_text("NAME");
  // The option pointer is kept where the code must later tell a flag that was given from one that
  // was not, through count().
  auto* dataDirOpt = app.add_option("--data-dir", dataDir,
                                    "Where the settings and the save data live (default: $XDG_DATA_HOME/mergeduel)")
                         ->option_text("DIR");
  auto* seedOpt = app.add_option("--seed", seed, "Seed for every random draw, so a run can be repeated")
                      ->check(WholeNumber(0))
                      ->option_text("N");
  app.add_flag("--headless", options.headless,
               "No window and no sound device; frames of exactly 1/75 s, as fast as possible");
  auto* framesOpt = app.add_option("--frames", frames, "Stop after N frames")->check(WholeNumber(1))->option_text("N");
  app.add_option("--screenshot", screenshot, "Write the last frame to FILE.png")->option_text("FILE.png");
  app.add_option("--input", input, "Replay timed pointer and key events from FILE (see docs/input-and-trace.md)")
      ->check(CLI::ExistingFile)
      ->option_text("FILE");
  auto* traceOpt =
      app.add_option("--trace", trace, "Write what happens to FILE, one JSON object a line")->option_text("FILE");
  app.add_option("--log-level", logLevel, "Console log level: trace, debug, info (default), warn, error or off")
      ->option_text("LEVEL");
  app.add_flag("--mute", options.mute, "No sound");
  app.add_flag("--fullscreen", options.fullscreen, "Start covering the screen (F11 or Alt+Enter switches)");
  auto* recordOpt =
      app.add_option("--record", record, "Write the run's input and frame lengths to FILE, to replay with --input")
          ->option_text("FILE");
  app.add_flag("--debug-keys", options.debugKeys, "Let F9 rain attack pieces on the player's board in a duel");
  auto* hostOpt =
      app.add_option("--host", hostPort, "Host a duel over the network on UDP port PORT (0: any free port, shown)")
          ->check(WholeNumber(0))
          ->option_text("PORT");
  auto* joinOpt = app.add_option("--join", join, "Join the duel hosted at HOST:PORT (a name or an IPv4 address)")
                      ->option_text("HOST:PORT");
  auto* replayNetOpt =
      app.add_option("--replay-net", replayNet, "Replay a duel over the network from the inputs --record wrote there")
          ->check(CLI::ExistingFile)
          ->option_text("FILE");
  // CLI11 makes an exclusion mutual, so one call per pair is enough. Host, join and replay are
  // three pairs, and giving two of them together fails in the parse.
  hostOpt->excludes(joinOpt);
  replayNetOpt->excludes(hostOpt)->excludes(joinOpt);
  bool version = false;
  app.add_flag("-v,--version", version, "Show the version and stop");
  app.add_flag("--how-to-play", options.howToPlay,
               "Headless too, open the how-to-play pages on the lobby while they were never seen");

  try {
    app.parse(argc, argv);
    // Comes before the checks below, so --version with an unknown --scene still prints the version
    // and exits well. A flag the parser itself refuses has already thrown by then.
    if (version) {
      out = VersionLine() + "\n";
      return ParseOutcome::ExitOk;
    }
  } catch (const CLI::CallForHelp&) {
    // CLI11 signals help by throwing a type derived from ParseError, so this handler must stand
    // before the ParseError one, or --help would end as an error.
    out = app.help();
    return ParseOutcome::ExitOk;
  } catch (const CLI::CallForAllHelp&) {
    out = app.help("", CLI::AppFormatMode::All);
    return ParseOutcome::ExitOk;
  } catch (const CLI::ParseError& e) {
    // The reason has to stay one line, as ParseOptions appends its hint to the end of it.
    error = FirstLine(e.what());
    return ParseOutcome::ExitError;
  }

  if (std::find(scenes.begin(), scenes.end(), scene) == scenes.end()) {
    error = fmt::format("--scene: unknown scene \"{}\"; the scenes are {}", scene, fmt::join(scenes, ", "));
    return ParseOutcome::ExitError;
  }
  options.scene = scene;
  if (!eng::Log::ParseLevel(logLevel, options.logLevel)) {
    error = fmt::format("--log-level: \"{}\" is not one of trace, debug, info, warn, error, off", logLevel);
    return ParseOutcome::ExitError;
  }
  if (!screenshot.empty()) {
    std::filesystem::path p(screenshot);
    std::string ext = p.extension().string();
    // Only this copy is lowered, so Shot.PNG passes and keeps its spelling in the path, while a
    // name without an extension is refused. The unsigned char matters because tolower is undefined
    // for negative values.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext != ".png") {
      error = fmt::format("--screenshot: \"{}\" must end in .png", screenshot);
      return ParseOutcome::ExitError;
    }
    options.screenshot = p;
  }
  // An empty path given on purpose is a mistake, not a request for the default.
  for (const auto& [opt, text] :
       {std::pair{dataDirOpt, &dataDir}, std::pair{traceOpt, &trace}, std::pair{recordOpt, &record}}) {
    // --input and --replay-net need no place in this list: an empty path names no existing file,
    // so ExistingFile already refuses it in the parse.
    if (opt->count() > 0 && text->empty()) {
      error = fmt::format("{}: the path is empty", opt->get_name());
      return ParseOutcome::ExitError;
    }
  }
  if (!dataDir.empty()) options.dataDir = std::filesystem::path(dataDir);
  if (!input.empty()) options.input = std::filesystem::path(input);
  if (!trace.empty()) options.trace = std::filesystem::path(trace);
  if (!record.empty()) options.record = std::filesystem::path(record);
  // Goes by count() and not by the value, since 0 is a seed like any other. With none set,
  // NetDuel::Connect draws a random one for a hosted match.
  if (seedOpt->count() > 0) options.seed = ReadWholeNumber(seed);
  if (framesOpt->count() > 0) options.frames = ReadWholeNumber(frames);
  if (hostOpt->count() > 0) {
    // Compared at 64 bits before the cast: 65536 narrowed to 16 bits would become 0, which asks
    // for any free port. A number that cannot be read falls back to 65536, the first value out of
    // range, so the same test refuses it.
    const std::uint64_t port = ReadWholeNumber(hostPort).value_or(65536);
    if (port > 65535) {
      error = fmt::format("--host: port {} is not from 0 to 65535", port);
      return ParseOutcome::ExitError;
    }
    options.hostPort = static_cast<std::uint16_t>(port);
  }
  // Kept as typed; NetDuel::Connect has Session::ParseAddress split it into host and port, so a
  // malformed address is reported there and not here.
  if (joinOpt->count() > 0) options.join = join;
  if (!replayNet.empty()) options.replayNet = std::filesystem::path(replayNet);
  return ParseOutcome::Run;
}

}  // namespace

// The hint is added here once, so each error return in ParseWords gets it without repeating it.
// Help and version text pass through unchanged.
ParseOutcome ParseOptions(int argc, const char* const* argv, AppOptions& options, std::string& out,
                          std::string& error) {
  const ParseOutcome outcome = ParseWords(argc, argv, options, out, error);
  if (outcome == ParseOutcome::ExitError) error += "; run with --help for the flags";
  return outcome;
}

}  // namespace mergeduel
