#include "app/Recorder.hpp"

#include <SDL_gamecontroller.h>
#include <SDL_keyboard.h>
#include <fmt/format.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine/core/Escape.hpp"
#include "engine/input/Input.hpp"
#include "engine/platform/Platform.hpp"
#include "engine/ui/UiSpace.hpp"

namespace mergeduel {

namespace {

// Nine significant digits bring every float back unchanged.
float RoundTrip(float v, char (&text)[32]) {
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
  return std::strtof(text, nullptr);
}

}  // namespace

std::unique_ptr<Recorder> Recorder::Open(const std::filesystem::path& file, std::string& error) {
  std::FILE* f = eng::platform::OpenFile(file, "w");
  if (!f) {
    error = fmt::format("--record: cannot write {}: {}", file.string(), std::strerror(errno));
    return nullptr;
  }
  return std::unique_ptr<Recorder>(new Recorder(f, file));
}

Recorder::Recorder(std::FILE* file, std::filesystem::path path) : file_(file), path_(std::move(path)) {}

Recorder::~Recorder() {
  if (input_) input_->SetRawListener({});
  if (file_) std::fclose(file_);
}

template <typename... Args>
void Recorder::Line(const char* format, Args... args) {
  // A line without numbers is written as it is: a format that is not a literal is not handed to printf.
  if constexpr (sizeof...(Args) == 0) {
    if (std::fputs(format, file_) < 0) failed_ = true;
  } else {
    if (std::fprintf(file_, format, args...) < 0) failed_ = true;
  }
}

void Recorder::Start(eng::InputSystem& input, const RecordingHeader& header, int width, int height) {
  Line("# mergeduel recording. Replay it with the data folder as it was when it began:\n");
  Line("#   mergeduel --headless --scene %s --seed %llu%s --input FILE\n", header.scene.c_str(),
       static_cast<unsigned long long>(header.seed), header.howToPlay ? " --how-to-play" : "");
  Line("1 window %d %d\n", width, height);
  input_ = &input;
  input.SetRawListener([this](eng::RawInput& raw) {
    using Kind = eng::RawInput::Kind;
    const auto frame = static_cast<unsigned long long>(frame_);
    switch (raw.kind) {
      case Kind::PointerDown:
      case Kind::PointerMove: {
        // The run goes on with the position as written, so the replay lands on the same pixel.
        const eng::Vec2 ref = eng::ui::ScreenToReference(raw.position);
        char x[32], y[32];
        const eng::Vec2 written{RoundTrip(ref.x, x), RoundTrip(ref.y, y)};
        raw.position = eng::ui::ReferenceToScreen(written);
        Line("%llu %s %s %s\n", frame, raw.kind == Kind::PointerDown ? "down" : "move", x, y);
        return true;
      }
      case Kind::PointerUp:
        Line("%llu up\n", frame);
        return true;
      case Kind::KeyDown:
      case Kind::KeyUp: {
        // A key without a name that reads back as itself cannot be written; the game has no use for it.
        const char* name = SDL_GetKeyName(raw.key);
        if (!name || !*name || SDL_GetKeyFromName(name) != raw.key) return false;
        Line("%llu %s %s\n", frame, raw.kind == Kind::KeyDown ? "keydown" : "keyup", name);
        return true;
      }
      case Kind::PadDown:
      case Kind::PadUp: {
        const char* name = SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(raw.code));
        if (!name) return false;
        Line("%llu %s %s%s\n", frame, raw.kind == Kind::PadDown ? "paddown" : "padup", raw.pad == 1 ? "2 " : "", name);
        return true;
      }
      case Kind::PadAxis: {
        const char* name = SDL_GameControllerGetStringForAxis(static_cast<SDL_GameControllerAxis>(raw.code));
        if (!name) return false;
        Line("%llu padaxis %s%s %d\n", frame, raw.pad == 1 ? "2 " : "", name, raw.value);
        return true;
      }
      case Kind::FocusOut:
        Line("%llu focus out\n", frame);
        return true;
      case Kind::FocusIn:
        Line("%llu focus in\n", frame);
        return true;
      case Kind::Resize:
        Line("%llu window %d %d\n", frame, raw.value, raw.value2);
        return true;
      case Kind::Text: {
        // Quoted, with # written as an escape: an input file's # starts a comment.
        std::string quoted;
        for (const char c : eng::Quoted(raw.text)) quoted += c == '#' ? std::string("\\x23") : std::string(1, c);
        Line("%llu text %s\n", frame, quoted.c_str());
        return true;
      }
    }
    return true;
  });
}

float Recorder::BeginFrame(std::uint64_t frame, float dt) {
  frame_ = frame;
  char text[32];
  const float written = RoundTrip(dt, text);
  Line("%llu dt %s\n", static_cast<unsigned long long>(frame), text);
  // A line a frame reaches the disk often enough that a crash loses at most a moment.
  if (std::fflush(file_) != 0) failed_ = true;
  return written;
}

bool Recorder::Finish() {
  if (input_) input_->SetRawListener({});
  input_ = nullptr;
  Line("%llu end\n", static_cast<unsigned long long>(frame_));
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  return closed && !failed_;
}

}  // namespace mergeduel
