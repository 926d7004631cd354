#pragma once
// Two of SDL's virtual gamepads for trying the game's pad controls in a real window without pads: with
// MERGEDUEL_VIRTUAL_PADS=FILE (a named pipe, usually) the program plugs in two virtual pads at start and, each
// frame, takes what was written to FILE since, one line a change:
//   PAD BUTTON 1|0      press or let go a button (PAD 1 or 2; SDL's names: a, b, x, y, start, dpleft, ...)
//   PAD AXIS VALUE      move a stick or trigger (leftx, lefty, ...; -32768 to 32767)
// They reach the game as any gamepad does, through SDL's game-controller events. Lines that say nothing
// known are skipped with a warning. Not in the browser build (it has no pipes to read).

#include <memory>
#include <string>

namespace mergeduel {

class VirtualPads {
 public:
  // Null when the variable is not set; a pipe that cannot be opened or pads that cannot be plugged in are
  // reported in `error` (and null returned).
  static std::unique_ptr<VirtualPads> FromEnvironment(std::string& error);
  ~VirtualPads();
  VirtualPads(const VirtualPads&) = delete;
  VirtualPads& operator=(const VirtualPads&) = delete;

  // Before each frame: applies the lines written since the last call.
  void Poll();

 private:
  VirtualPads() = default;
  void ApplyLine(const std::string& line);

  int fd_ = -1;
  std::string partial_;  // a line not yet ended
  int ids_[2] = {-1, -1};
  void* sticks_[2] = {nullptr, nullptr};  // SDL_Joystick*
};

}  // namespace mergeduel
