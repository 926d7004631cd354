/*
 * Turns script text into a list of events in frame order. ParseInputScript pulls bounded lines
 * from ReadLine, strips comments, reads the frame number and verb, and handles the pointer, tap
 * and key verbs itself. Other verbs go to ParseRecordedLine, and rules that span lines wait for
 * CheckRecordedLines at the end. The first bad line stops the parse, leaving the events before it
 * in the output.
 */
#include "app/InputScript.hpp"

#include <SDL_keyboard.h>
#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <sstream>

#include "engine/core/Escape.hpp"

namespace mergeduel {

namespace {

std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// The whole word must be a number, so "1.5x" fails. from_chars also accepts "inf" and "nan", hence
// the isfinite test.
bool ParseFloat(const std::string& word, float& out) {
  const char* first = word.data();
  const char* last = first + word.size();
  auto [p, ec] = std::from_chars(first, last, out);
  return ec == std::errc() && p == last && std::isfinite(out);
}

enum class LineRead { Line, End, TooLong, TooBig };

// std::getline without its appetite: a file with no line breaks (or /dev/zero) stops at the limits.
LineRead ReadLine(std::istream& in, std::string& line, std::size_t& total) {
  line.clear();
  std::streambuf* buf = in.rdbuf();
  for (;;) {
    const int c = buf ? buf->sbumpc() : std::char_traits<char>::eof();
    // A last line without a line break still counts; the following call then reports End.
    if (c == std::char_traits<char>::eof()) return line.empty() ? LineRead::End : LineRead::Line;
    // The total runs across calls and includes line breaks, so many short lines reach the limit
    // too.
    if (++total > kMaxBytes) return LineRead::TooBig;
    // Tested before the length, so a line of exactly kMaxLineBytes followed by its break is
    // accepted.
    if (c == '\n') return LineRead::Line;
    if (line.size() == kMaxLineBytes) return LineRead::TooLong;
    line.push_back(static_cast<char>(c));
  }
}

}  // namespace

std::uint64_t ReplayEnd(std::uint64_t lastEvent) {
  // Adds at most the room left, so the sum cannot wrap: 100 gives 175, while 10 below the maximum
  // gives the maximum.
  return lastEvent + std::min(kReplayTail, std::numeric_limits<std::uint64_t>::max() - lastEvent);
}

bool ParseInputScript(std::istream& in, InputScript& out, std::string& error) {
  out.events.clear();
  std::string raw;
  int lineNo = 0;
  std::uint64_t previous = 0;
  auto fail = [&](const std::string& why) {
    error = fmt::format("line {}: {}", lineNo, why);
    return false;
  };
  std::size_t total = 0;
  for (;;) {
    const LineRead read = ReadLine(in, raw, total);
    if (read == LineRead::End) break;
    ++lineNo;
    if (read == LineRead::TooLong) return fail(fmt::format("longer than {} bytes", kMaxLineBytes));
    if (read == LineRead::TooBig) return fail(fmt::format("the file is larger than {} MiB", kMaxBytes >> 20));
    // Cuts at the first # even inside quotes, which is why typed text has to escape it.
    if (const auto hash = raw.find('#'); hash != std::string::npos) raw.resize(hash);
    const std::string line = Trim(raw);
    if (line.empty()) continue;

    std::istringstream words(line);
    std::string frameWord, verb;
    words >> frameWord >> verb;
    InputEvent ev;
    ev.line = lineNo;
    {
      const char* first = frameWord.data();
      const char* last = first + frameWord.size();
      auto [p, ec] = std::from_chars(first, last, ev.frame);
      // from_chars consumes all the digits even when the value overflows, so p == last tells a
      // number that is too large from one with junk after it.
      if (ec == std::errc::result_out_of_range && p == last) {
        return fail(fmt::format("frame {} is past the last one there is, {}", frameWord,
                                std::numeric_limits<std::uint64_t>::max()));
      }
      if (ec != std::errc() || p != last) return fail(fmt::format("{} is not a frame number", eng::Quoted(frameWord)));
    }
    if (ev.frame == 0) return fail("frame 0 never comes: the first frame is 1");
    // Equal frames pass: several events may share a frame and keep their file order.
    if (ev.frame < previous) return fail(fmt::format("frame {} comes after frame {}", ev.frame, previous));
    previous = ev.frame;

    std::string rest;
    // The untouched remainder keeps spaces inside a tap or key name, which splitting into argv
    // would lose.
    std::getline(words, rest);
    rest = Trim(rest);
    std::istringstream args(rest);
    std::vector<std::string> argv;
    for (std::string w; args >> w;) argv.push_back(w);

    if (verb == "down" || verb == "move") {
      ev.kind = verb == "down" ? InputEvent::Kind::Down : InputEvent::Kind::Move;
      if (argv.size() != 2) return fail(fmt::format("{} needs X and Y", verb));
      if (!ParseFloat(argv[0], ev.x) || !ParseFloat(argv[1], ev.y)) return fail("X and Y must be numbers");
    } else if (verb == "up") {
      ev.kind = InputEvent::Kind::Up;
      if (!argv.empty()) return fail("up takes nothing after it");
    } else if (verb == "tap") {
      ev.kind = InputEvent::Kind::Tap;
      if (rest.empty()) return fail("tap needs the name of an interface object");
      ev.name = rest;
    } else if (verb == "key") {
      ev.kind = InputEvent::Kind::Key;
      if (rest.empty()) return fail("key needs a key name");
      const SDL_Keycode code = SDL_GetKeyFromName(rest.c_str());
      if (code == SDLK_UNKNOWN) return fail(fmt::format("unknown key {}", eng::Quoted(rest)));
      ev.name = rest;
      ev.key = code;
    } else if (std::string why; ParseRecordedLine(verb, argv, rest, ev, why)) {
      // The verb was recognised here, so an empty reason means the event is filled in and can be
      // stored.
      if (!why.empty()) return fail(why);
    } else if (verb.empty()) {
      return fail("missing event after the frame number");
    } else {
      return fail(
          fmt::format("unknown event {} (use down, move, up, tap, key, keydown, keyup, pad, paddown, padup, "
                      "padaxis, focus, text, window, dt or end)",
                      eng::Quoted(verb)));
    }
    out.events.push_back(std::move(ev));
  }
  // Runs last because it needs the complete list; each event's stored line number lets an error
  // name its line.
  return CheckRecordedLines(out, error);
}

}  // namespace mergeduel
