#pragma once
// --record FILE: writes what a run takes from outside (pointer, keys, gamepad buttons and sticks, window
// focus and size) and the length of every frame as an input file, so that `--headless --input FILE` with the
// same seed, scene and data plays the same run again. Positions are written in reference units, and the run
// itself goes on with the written value, so the replay sees exactly what the recorded run saw.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace eng {
class InputSystem;
}

namespace mergeduel {

struct RecordingHeader {
  std::string scene;
  std::uint64_t seed = 0;
  bool howToPlay = false;  // the run let a first start open the how-to-play pages: its replay must too
};

class Recorder {
 public:
  // Null (with the reason in `error`) when the file cannot be written.
  static std::unique_ptr<Recorder> Open(const std::filesystem::path& file, std::string& error);
  ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // Starts listening to the input system and writes the header and the picture's size.
  void Start(eng::InputSystem& input, const RecordingHeader& header, int width, int height);
  // Before each frame: its number and its length, as the frame will use it. Returns that length after
  // the round trip through the file, which the frame must then use.
  float BeginFrame(std::uint64_t frame, float dt);
  // After the last frame: the end line. False when something could not be written.
  bool Finish();

 private:
  Recorder(std::FILE* file, std::filesystem::path path);
  template <typename... Args>
  void Line(const char* format, Args... args);

  std::FILE* file_;
  std::filesystem::path path_;
  eng::InputSystem* input_ = nullptr;
  std::uint64_t frame_ = 1;
  bool failed_ = false;
};

}  // namespace mergeduel
