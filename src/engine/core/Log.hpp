#pragma once
// Log output through spdlog. Every line also goes to the listeners (the trace writer, tests) so that what
// the game logs can be checked.

#include <fmt/format.h>

#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace eng {

enum class LogLevel { Trace, Debug, Info, Warn, Error, Off };

namespace Log {
using Listener = std::function<void(LogLevel, std::string_view)>;

void Write(LogLevel level, std::string_view text);
void SetLevel(LogLevel level);
LogLevel GetLevel();
// Parses "trace", "debug", "info", "warn", "error" or "off"; false for anything else.
bool ParseLevel(std::string_view name, LogLevel& out);
// Returns an id for RemoveListener.
int AddListener(Listener listener);
void RemoveListener(int id);

// For work started ahead on another thread: while a Held is begun there, that thread's lines are kept in it
// instead of written, and WriteOut writes them, in order, on the thread that waited for the work, where the
// work would have run in line. Listeners (the trace among them) are heard on one thread only.
class Held {
 public:
  Held() = default;
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  ~Held();

  void Begin();  // on the working thread
  void End();    // on the working thread, before it is waited for
  void WriteOut();

 private:
  friend void Write(LogLevel level, std::string_view text);
  std::vector<std::pair<LogLevel, std::string>> lines_;
};

// Formats on the stack (a line longer than its room grows on the heap), so that logging costs no heap call.
template <typename... Args>
void Format(LogLevel level, fmt::format_string<Args...> f, Args&&... args) {
  fmt::basic_memory_buffer<char, 256> line;
  fmt::format_to(std::back_inserter(line), f, std::forward<Args>(args)...);
  Write(level, std::string_view(line.data(), line.size()));
}
template <typename... Args>
void Info(fmt::format_string<Args...> f, Args&&... args) {
  Format(LogLevel::Info, f, std::forward<Args>(args)...);
}
template <typename... Args>
void Warn(fmt::format_string<Args...> f, Args&&... args) {
  Format(LogLevel::Warn, f, std::forward<Args>(args)...);
}
template <typename... Args>
void Error(fmt::format_string<Args...> f, Args&&... args) {
  Format(LogLevel::Error, f, std::forward<Args>(args)...);
}
template <typename... Args>
void Debug(fmt::format_string<Args...> f, Args&&... args) {
  Format(LogLevel::Debug, f, std::forward<Args>(args)...);
}
}  // namespace Log

}  // namespace eng
