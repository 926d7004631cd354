#pragma once
// Log output through spdlog. Every line also goes to the listeners (the trace writer, tests) so that what
// the game logs can be checked.

#include <functional>
#include <string>
#include <string_view>

#include <fmt/format.h>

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

template <typename... Args>
void Info(fmt::format_string<Args...> f, Args&&... args) {
  Write(LogLevel::Info, fmt::format(f, std::forward<Args>(args)...));
}
template <typename... Args>
void Warn(fmt::format_string<Args...> f, Args&&... args) {
  Write(LogLevel::Warn, fmt::format(f, std::forward<Args>(args)...));
}
template <typename... Args>
void Error(fmt::format_string<Args...> f, Args&&... args) {
  Write(LogLevel::Error, fmt::format(f, std::forward<Args>(args)...));
}
template <typename... Args>
void Debug(fmt::format_string<Args...> f, Args&&... args) {
  Write(LogLevel::Debug, fmt::format(f, std::forward<Args>(args)...));
}
}  // namespace Log

}  // namespace eng
