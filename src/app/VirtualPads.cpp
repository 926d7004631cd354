/*
 * Feeds two virtual SDL joysticks from lines of text read from a pipe. FromEnvironment opens the
 * pipe and plugs in the pads, Poll gathers the bytes in partial_ and cuts them into lines, and
 * ApplyLine sets one button or axis for each.
 */
#include "app/VirtualPads.hpp"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "engine/core/Escape.hpp"
#include "engine/core/Log.hpp"

namespace mergeduel {

// The browser build has no pipes to read and goes without.
#ifndef __EMSCRIPTEN__

std::unique_ptr<VirtualPads> VirtualPads::FromEnvironment(std::string& error) {
  const char* path = std::getenv("MERGEDUEL_VIRTUAL_PADS");
  if (!path || !*path) return nullptr;
  // Owned from here on, so an early return runs the destructor, which releases only what was
  // obtained: -1 and null mark the rest.
  std::unique_ptr<VirtualPads> pads(new VirtualPads);
  // Read and write, so that the pipe never reads as ended while nobody writes to it.
  pads->fd_ = ::open(path, O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (pads->fd_ < 0) {
    error = "MERGEDUEL_VIRTUAL_PADS: cannot open " + std::string(path);
    return nullptr;
  }
  for (int i = 0; i < 2; ++i) {
    // With as many axes and buttons as SDL's enums count, ApplyLine can use an enum value directly
    // as the joystick's index.
    pads->ids_[i] = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                              SDL_CONTROLLER_BUTTON_MAX, 0);
    if (pads->ids_[i] < 0 || !(pads->sticks_[i] = SDL_JoystickOpen(pads->ids_[i]))) {
      error = std::string("MERGEDUEL_VIRTUAL_PADS: cannot plug in a virtual pad: ") + SDL_GetError();
      return nullptr;
    }
  }
  return pads;
}

VirtualPads::~VirtualPads() {
  for (int i = 0; i < 2; ++i) {
    if (sticks_[i]) SDL_JoystickClose(static_cast<SDL_Joystick*>(sticks_[i]));
    if (ids_[i] >= 0) SDL_JoystickDetachVirtual(ids_[i]);
  }
  if (fd_ >= 0) ::close(fd_);
}

void VirtualPads::Poll() {
  char buf[512];
  for (;;) {
    const ssize_t n = ::read(fd_, buf, sizeof buf);
    // The pipe is non-blocking: once empty, read returns -1 and the loop ends instead of holding
    // up the frame.
    if (n <= 0) break;
    partial_.append(buf, static_cast<std::size_t>(n));
  }
  // A line may arrive in pieces: "1 a" waits in partial_ until a later call brings " 1" and the
  // newline.
  for (std::size_t end = partial_.find('\n'); end != std::string::npos; end = partial_.find('\n')) {
    ApplyLine(partial_.substr(0, end));
    partial_.erase(0, end + 1);
  }
}

void VirtualPads::ApplyLine(const std::string& line) {
  std::istringstream words(line);
  int pad = 0;
  std::string name;
  int value = 0;
  if (!(words >> pad >> name >> value) || pad < 1 || pad > 2) {
    if (!line.empty()) eng::Log::Warn("virtual pads: skipped {}", eng::Quoted(line));
    return;
  }
  auto* stick = static_cast<SDL_Joystick*>(sticks_[pad - 1]);
  if (const SDL_GameControllerButton b = SDL_GameControllerGetButtonFromString(name.c_str());
      b != SDL_CONTROLLER_BUTTON_INVALID) {
    SDL_JoystickSetVirtualButton(stick, b, value != 0 ? 1 : 0);
  } else if (const SDL_GameControllerAxis a = SDL_GameControllerGetAxisFromString(name.c_str());
             a != SDL_CONTROLLER_AXIS_INVALID) {
    // Clamped before the narrowing cast: 40000 becomes 32767, where the cast alone would wrap to
    // -25536.
    SDL_JoystickSetVirtualAxis(stick, a, static_cast<Sint16>(value < -32768 ? -32768 : value > 32767 ? 32767 : value));
  } else {
    eng::Log::Warn("virtual pads: skipped {}", eng::Quoted(line));
  }
}

#endif

}  // namespace mergeduel
