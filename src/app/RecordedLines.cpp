// The input-file lines that recordings add: held keys and buttons, sticks, window focus and size, the length
// of each frame and the end of the run.

#include <SDL_gamecontroller.h>
#include <SDL_keyboard.h>
#include <fmt/format.h>

#include <charconv>
#include <cmath>

#include "app/InputScript.hpp"
#include "engine/core/Escape.hpp"

namespace mergeduel {

namespace {

// The upper limit of both window sides: 16384 is accepted and 16385 refused.
constexpr int kLargestPicture = 16384;  // pixels a side; SDL's renderers stop well before this
constexpr float kLongestFrame = 1.0f;   // seconds: a longer frame would be many physics steps at once

// Succeeds only when the whole word is the number: "12px" stops before its end and fails, as do an
// empty word, a leading plus and a value too large for T. After such a failure out may already
// hold 12, so go by the result.
template <typename T>
bool ParseNumber(const std::string& word, T& out) {
  const char* first = word.data();
  const char* last = first + word.size();
  auto [p, ec] = std::from_chars(first, last, out);
  return ec == std::errc() && p == last;
}

}  // namespace

// The result tells only whether the verb belongs here. A known verb with bad arguments still
// returns true, with the reason in why and ev partly filled, so a caller must look at both. why is
// written on errors alone and is not cleared first.
bool ParseRecordedLine(const std::string& verb, const std::vector<std::string>& words, const std::string& line,
                       InputEvent& ev, std::string& why) {
  using Kind = InputEvent::Kind;
  // A gamepad line may name its pad first: "pad 2 a" is the second pad's A; without a number, the first's.
  const bool padLine = verb == "pad" || verb == "paddown" || verb == "padup" || verb == "padaxis";
  // Only 1 and 2 count as a pad number. "pad 3 a" keeps both words in argv and is refused for
  // having more than one button.
  const bool numbered = padLine && !words.empty() && (words[0] == "1" || words[0] == "2");
  ev.pad = numbered && words[0] == "2" ? 1 : 0;
  const std::vector<std::string> argv(words.begin() + (numbered ? 1 : 0), words.end());
  // Without a pad number this is the whole line, not its first word, because key names may hold
  // spaces, as "Left Shift" does.
  const std::string rest = numbered ? (argv.empty() ? std::string() : argv[0]) : line;
  if (verb == "keydown" || verb == "keyup") {
    ev.kind = verb == "keydown" ? Kind::KeyDown : Kind::KeyUp;
    const SDL_Keycode code = rest.empty() ? SDLK_UNKNOWN : SDL_GetKeyFromName(rest.c_str());
    if (code == SDLK_UNKNOWN) {
      why = rest.empty() ? verb + " needs a key name" : fmt::format("unknown key {}", eng::Quoted(rest));
    }
    ev.name = rest;
    ev.key = code;
  } else if (verb == "pad" || verb == "paddown" || verb == "padup") {
    ev.kind = verb == "pad" ? Kind::Pad : verb == "paddown" ? Kind::PadDown : Kind::PadUp;
    const SDL_GameControllerButton b =
        argv.size() == 1 ? SDL_GameControllerGetButtonFromString(argv[0].c_str()) : SDL_CONTROLLER_BUTTON_INVALID;
    if (b == SDL_CONTROLLER_BUTTON_INVALID) {
      why = argv.size() == 1
                ? fmt::format("unknown gamepad button {} (a, b, x, y, start, back, dpleft, ...)", eng::Quoted(argv[0]))
                : verb + " needs one gamepad button";
    }
    ev.name = rest;
    ev.code = b;
  } else if (verb == "text") {
    ev.kind = Kind::Text;
    const auto typed = eng::Unquoted(line);
    if (!typed) {
      why = "text needs its text in double quotes (\\\" \\\\ \\n \\t \\xHH inside)";
    } else {
      ev.name = *typed;
    }
  } else if (verb == "padaxis") {
    ev.kind = Kind::PadAxis;
    const SDL_GameControllerAxis a =
        argv.size() == 2 ? SDL_GameControllerGetAxisFromString(argv[0].c_str()) : SDL_CONTROLLER_AXIS_INVALID;
    // The count is tested before the axis, so a missing value gets its own message and argv[0] and
    // argv[1] exist in the branches below.
    if (argv.size() != 2) {
      why = "padaxis needs an axis and a value";
    } else if (a == SDL_CONTROLLER_AXIS_INVALID) {
      why = fmt::format("unknown gamepad axis {} (leftx, lefty, rightx, righty, lefttrigger, righttrigger)",
                        eng::Quoted(argv[0]));
    } else if (!ParseNumber(argv[1], ev.value) || ev.value < -32768 || ev.value > 32767) {
      why = "the axis value must be a whole number from -32768 to 32767";
    }
    // Reached after an error too, hence the guard for a line without words.
    ev.name = argv.empty() ? std::string() : argv[0];
    ev.code = a;
  } else if (verb == "focus") {
    if (rest != "out" && rest != "in") why = "focus takes out or in";
    ev.kind = rest == "in" ? Kind::FocusIn : Kind::FocusOut;
  } else if (verb == "window") {
    ev.kind = Kind::Window;
    if (argv.size() != 2 || !ParseNumber(argv[0], ev.value) || !ParseNumber(argv[1], ev.value2) || ev.value < 1 ||
        ev.value2 < 1 || ev.value > kLargestPicture || ev.value2 > kLargestPicture) {
      why = fmt::format("window needs a width and a height in pixels, each from 1 to {}", kLargestPicture);
    }
  } else if (verb == "dt") {
    ev.kind = Kind::Dt;
    // from_chars also reads "nan", which is false in both comparisons and would pass them;
    // isfinite turns it away.
    if (argv.size() != 1 || !ParseNumber(argv[0], ev.seconds) || !std::isfinite(ev.seconds) || ev.seconds <= 0.0f ||
        ev.seconds > kLongestFrame) {
      why = "dt needs the frame's length in seconds, above 0 and at most 1";
    }
  } else if (verb == "end") {
    ev.kind = Kind::End;
    if (!argv.empty()) why = "end takes nothing after it";
  } else {
    // The verb is left to the caller; of ev, only pad has been set by now.
    return false;
  }
  return true;
}

bool CheckRecordedLines(const InputScript& script, std::string& error) {
  const InputEvent* end = nullptr;
  const InputEvent* lastDt = nullptr;
  for (const InputEvent& ev : script.events) {
    // Tested before end is set, so a second end line is refused as well.
    if (end) {
      error = fmt::format("line {}: nothing may follow the end (line {})", ev.line, end->line);
      return false;
    }
    if (ev.kind == InputEvent::Kind::End) end = &ev;
    if (ev.kind != InputEvent::Kind::Dt) continue;
    if (lastDt && lastDt->frame == ev.frame) {
      error = fmt::format("line {}: frame {} already has its length (line {})", ev.line, ev.frame, lastDt->line);
      return false;
    }
    lastDt = &ev;
  }
  return true;
}

// Looks at the last event alone, which suffices once CheckRecordedLines has passed: an end cannot
// stand earlier.
std::optional<std::uint64_t> InputScript::endFrame() const {
  if (!events.empty() && events.back().kind == InputEvent::Kind::End) return events.back().frame;
  return std::nullopt;
}

// The first window line of frame 1 gives the size, and the recorder writes one ahead of its other
// events. The search stops at the first later frame, so it too relies on frame order; a resize
// from frame 2 on is not a starting size.
std::optional<std::pair<int, int>> InputScript::startSize() const {
  for (const InputEvent& ev : events) {
    if (ev.frame > 1) break;
    if (ev.kind == InputEvent::Kind::Window) return std::pair{ev.value, ev.value2};
  }
  return std::nullopt;
}

}  // namespace mergeduel
