/*
 * Writes lines to a file through the C library's buffer and keeps the first failure's text in
 * error_. From then on Write drops its lines, and Close turns the kept text into a message. Write,
 * Flush and Close do nothing while no file is open.
 */
#include "app/TraceFile.hpp"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>

#include "engine/platform/Platform.hpp"

namespace mergeduel {

TraceFile::~TraceFile() {
  if (file_) std::fclose(file_);
}

bool TraceFile::Open(const std::filesystem::path& path) {
  path_ = path;
  file_ = eng::platform::OpenFile(path, "w");
  return file_ != nullptr;
}

void TraceFile::Write(std::string_view line) {
  if (!file_ || !error_.empty()) return;
  if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() || std::fputc('\n', file_) == EOF) {
    error_ = std::strerror(errno);
  }
  unflushed_ = true;
}

void TraceFile::Flush() {
  if (!file_ || !unflushed_) return;
  unflushed_ = false;
  if (std::fflush(file_) != 0 && error_.empty()) error_ = std::strerror(errno);
}

std::optional<std::string> TraceFile::Close() {
  if (!file_) return std::nullopt;
  // Buffered lines may meet a full disk only here, so both calls are checked; an earlier reason is
  // kept.
  if (std::fflush(file_) != 0 && error_.empty()) error_ = std::strerror(errno);
  if (std::fclose(file_) != 0 && error_.empty()) error_ = std::strerror(errno);
  file_ = nullptr;
  if (error_.empty()) return std::nullopt;
  return fmt::format("--trace: could not write {} ({})", path_.string(), error_);
}

}  // namespace mergeduel
