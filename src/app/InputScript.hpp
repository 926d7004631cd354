#pragma once
// Timed input for headless runs and replays: one event a line.
//
//   FRAME down X Y    press at (X, Y)
//   FRAME move X Y    move the pointer (held or not)
//   FRAME up          release
//   FRAME tap NAME    press and release on the centre of the first active interface object NAME, refused
//                     when a player could not press it there (off the picture, or covered)
//   FRAME key KEY     press and release a key (SDL key name: Left, Right, A, D, Space, Return, Escape, ...)
//   FRAME keydown KEY, FRAME keyup KEY          press or release a key
//   FRAME pad BUTTON, paddown BUTTON, padup BUTTON   the same for a gamepad button (SDL name: a, b, start, dpleft)
//   FRAME padaxis AXIS VALUE                    a stick or trigger (leftx, lefty, ...) at -32768 .. 32767
//   FRAME focus out|in                          the window loses or regains the keyboard
//   FRAME text "TEXT"                           type TEXT where text is taken (the Join field), as a keyboard's
//                                               text input does; TEXT is quoted, with \" \\ \n \t and \xHH
//                                               (# is \x23, since # starts a comment)
//   FRAME window W H                            the picture is W x H pixels from this frame on
//   FRAME dt SECONDS                            this frame lasts SECONDS of game time (else 1/75)
//   FRAME end                                   the run stops after this frame
//
// X and Y are reference units (1080 x 2280, origin top left). `#` starts a comment. Frames count from 1 and
// must not go backwards. A tap or key press is released in the following frame. A line may hold
// kMaxLineBytes bytes and the whole file kMaxBytes: anything longer is refused, never read to its end.

#include <cstddef>
#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace mergeduel {

struct InputEvent {
  enum class Kind {
    Down,
    Move,
    Up,
    Tap,
    Key,
    KeyDown,
    KeyUp,
    Pad,
    PadDown,
    PadUp,
    PadAxis,
    FocusOut,
    FocusIn,
    Text,
    Window,
    Dt,
    End
  };
  std::uint64_t frame = 0;
  Kind kind = Kind::Down;
  float x = 0.0f;
  float y = 0.0f;
  std::string name;      // tap target, key name or typed text
  std::int32_t key = 0;  // SDL_Keycode for the key events
  int code = 0;          // gamepad button or axis
  int pad = 0;           // which gamepad: 0 the first, 1 the second
  int value = 0;         // axis value; window width
  int value2 = 0;        // window height
  float seconds = 0.0f;  // Dt
  int line = 0;
};

struct InputScript {
  std::vector<InputEvent> events;
  std::uint64_t lastFrame() const { return events.empty() ? 0 : events.back().frame; }
  // The frame of the `end` line, if there is one.
  std::optional<std::uint64_t> endFrame() const;
  // The picture size a `window` line sets for the first frame, if any: the run starts with it.
  std::optional<std::pair<int, int>> startSize() const;
};

// Reads the words after FRAME for the lines a recording adds (keydown, keyup, pad, paddown, padup, padaxis,
// focus, text, window, dt, end). Returns false when `verb` is none of them; otherwise sets `why` on a bad line.
bool ParseRecordedLine(const std::string& verb, const std::vector<std::string>& argv, const std::string& rest,
                       InputEvent& ev, std::string& why);
// What holds across lines: one `dt` a frame, nothing after `end`. False with "line N: reason" otherwise.
bool CheckRecordedLines(const InputScript& script, std::string& error);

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
