#pragma once
// Timed input for headless runs and replays: one event a line.
//
//   FRAME down X Y    press at (X, Y)
//   FRAME move X Y    move the pointer (held or not)
//   FRAME up          release
//   FRAME tap NAME    press and release on the centre of the first active interface object NAME, refused
//                     when a player could not press it there (off the picture, or covered)
//   FRAME key KEY     press and release a key (SDL key name: Left, Right, A, D, Space, Return, Escape, ...)
//
// X and Y are reference units (1080 x 2280, origin top left). `#` starts a comment. Frames count from 1 and
// must not go backwards. A tap or key press is released in the following frame. A line may hold
// kMaxLineBytes bytes and the whole file kMaxBytes: anything longer is refused, never read to its end.

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace mergeduel {

struct InputEvent {
  enum class Kind { Down, Move, Up, Tap, Key };
  std::uint64_t frame = 0;
  Kind kind = Kind::Down;
  float x = 0.0f;
  float y = 0.0f;
  std::string name;     // tap target or key name
  std::int32_t key = 0;  // SDL_Keycode for Key
  int line = 0;
};

struct InputScript {
  std::vector<InputEvent> events;
  std::uint64_t lastFrame() const { return events.empty() ? 0 : events.back().frame; }
};

inline constexpr std::size_t kMaxLineBytes = 4096;
// Frames a headless replay runs after its last event.
inline constexpr std::uint64_t kReplayTail = 75;
inline constexpr std::size_t kMaxBytes = 16u << 20;

// The last frame of a headless replay without --frames: kReplayTail frames after the last event, or the
// largest frame number when that comes first.
std::uint64_t ReplayEnd(std::uint64_t lastEvent);

// Parses a whole script. On a bad line returns false and sets `error` to "line N: reason".
bool ParseInputScript(std::istream& in, InputScript& out, std::string& error);

}  // namespace mergeduel
