#pragma once
// The --trace file. A write can fail at any line (a full disk, /dev/full); the first failure is kept and
// decides the exit status. Lines go through the C library's buffer: a line costs no heap call.

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace mergeduel {

class TraceFile {
 public:
  TraceFile() = default;
  ~TraceFile();
  TraceFile(const TraceFile&) = delete;
  TraceFile& operator=(const TraceFile&) = delete;

  bool Open(const std::filesystem::path& path);
  bool is_open() const { return file_ != nullptr; }
  void Write(std::string_view line);
  // Hands what was written since the last flush to the system, when anything was: a window's trace is
  // flushed every frame, so that whoever watches it (a test driving the window) sees each line as it comes.
  void Flush();
  // Flushes and closes; the one-line reason when anything was lost.
  std::optional<std::string> Close();

 private:
  std::filesystem::path path_;
  std::FILE* file_ = nullptr;
  std::string error_;
  bool unflushed_ = false;
};

}  // namespace mergeduel
