#include "engine/core/Log.hpp"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <map>
#include <memory>

#include "engine/core/Assert.hpp"

namespace eng::Log {
namespace {
struct Entry {
  Listener fn;
  bool removed = false;
};
struct State {
  std::shared_ptr<spdlog::logger> logger;
  LogLevel level = LogLevel::Info;
  std::map<int, Entry> listeners;
  int nextId = 1;
  // While lines are handed out (a listener may log, or add or remove a listener, itself included), a removal
  // only marks its entry, so that the walk goes on over nodes that stay; marked entries go once the
  // outermost walk ends.
  int walking = 0;
  bool removedWhileWalking = false;
  State() {
    logger = spdlog::stderr_color_mt("mergeduel");
    logger->set_pattern("[%l] %v");
    logger->set_level(spdlog::level::trace);
  }
};
State& S() {
  static State s;
  return s;
}
spdlog::level::level_enum ToSpd(LogLevel l) {
  switch (l) {
    case LogLevel::Trace:
      return spdlog::level::trace;
    case LogLevel::Debug:
      return spdlog::level::debug;
    case LogLevel::Info:
      return spdlog::level::info;
    case LogLevel::Warn:
      return spdlog::level::warn;
    case LogLevel::Error:
      return spdlog::level::err;
    case LogLevel::Off:
      return spdlog::level::off;
  }
  return spdlog::level::info;
}
// The Held this thread's lines go to, if one is begun here.
thread_local Held* t_held = nullptr;
}  // namespace

void Write(LogLevel level, std::string_view text) {
  if (t_held) {
    t_held->lines_.emplace_back(level, std::string(text));
    return;
  }
  State& s = S();
  if (level >= s.level && level != LogLevel::Off) s.logger->log(ToSpd(level), "{}", text);
  // Listeners hear every line whatever the console level: the trace records info and above itself.
  if (s.listeners.empty()) return;
  ++s.walking;
  const int end = s.nextId;  // one added meanwhile hears the next line, not this one
  for (auto& [id, entry] : s.listeners) {
    if (id >= end) break;
    if (!entry.removed) entry.fn(level, text);
  }
  if (--s.walking == 0 && s.removedWhileWalking) {
    std::erase_if(s.listeners, [](const auto& item) { return item.second.removed; });
    s.removedWhileWalking = false;
  }
}

void SetLevel(LogLevel level) { S().level = level; }
LogLevel GetLevel() { return S().level; }

bool ParseLevel(std::string_view name, LogLevel& out) {
  static const std::pair<std::string_view, LogLevel> kNames[] = {{"trace", LogLevel::Trace}, {"debug", LogLevel::Debug},
                                                                 {"info", LogLevel::Info},   {"warn", LogLevel::Warn},
                                                                 {"error", LogLevel::Error}, {"off", LogLevel::Off}};
  for (auto& [n, l] : kNames) {
    if (n == name) {
      out = l;
      return true;
    }
  }
  return false;
}

int AddListener(Listener listener) {
  State& s = S();
  const int id = s.nextId++;
  s.listeners.emplace(id, Entry{std::move(listener)});
  return id;
}

void RemoveListener(int id) {
  State& s = S();
  if (s.walking == 0) {
    s.listeners.erase(id);
    return;
  }
  if (auto it = s.listeners.find(id); it != s.listeners.end()) {
    it->second.removed = true;
    s.removedWhileWalking = true;
  }
}

Held::~Held() { MD_ASSERT(t_held != this, "a held log is ended on its thread before it goes"); }

void Held::Begin() {
  MD_ASSERT(t_held == nullptr, "one held log a thread at a time");
  t_held = this;
}

void Held::End() {
  MD_ASSERT(t_held == this, "a held log is ended on the thread that began it");
  t_held = nullptr;
}

void Held::WriteOut() {
  MD_ASSERT(t_held == nullptr, "held lines are written out on a thread that does not hold its own");
  for (const auto& [level, text] : lines_) Write(level, text);
  lines_.clear();
}

}  // namespace eng::Log
