#pragma once
// Log output through spdlog. Every line also goes to the listeners (the trace writer, tests) so that what
// the game logs can be checked.

#include <fmt/format.h>

#include <functional>
#include <iterator>
#include <string>
#include <string_view>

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
