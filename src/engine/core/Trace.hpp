#pragma once
// The trace: one JSON object a line, each with the frame and the event name, for tests, replays and tools.
// The program decides where lines go; with no sink, Emit costs a branch. Fields and lines are built in room
// kept on the stack, so that a trace written every frame costs no heap call (a line longer than its room
// grows on the heap).

#include <fmt/format.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace eng {

// Builds the fields of one JSON object in the order they are added.
class JsonFields {
 public:
  JsonFields() = default;
  JsonFields(const JsonFields& other) { text_.append(other.text_.data(), other.text_.data() + other.text_.size()); }
  JsonFields& operator=(const JsonFields& other) {
    if (this != &other) {
      text_.clear();
      text_.append(other.text_.data(), other.text_.data() + other.text_.size());
    }
    return *this;
  }

  JsonFields& Add(std::string_view key, std::int64_t v);
  JsonFields& Add(std::string_view key, int v) { return Add(key, static_cast<std::int64_t>(v)); }
  JsonFields& Add(std::string_view key, float v);  // shortest text that reads back as the same float
  JsonFields& Add(std::string_view key, double v);
  JsonFields& Add(std::string_view key, bool v);
  JsonFields& Add(std::string_view key, std::string_view v);
  JsonFields& Add(std::string_view key, const char* v) { return Add(key, std::string_view(v)); }
  // A nested object made of `object`'s fields ({} when it has none).
  JsonFields& Add(std::string_view key, const JsonFields& object);
  std::string_view text() const { return {text_.data(), text_.size()}; }
  bool empty() const { return text_.size() == 0; }

 private:
  void Key(std::string_view key);
  fmt::basic_memory_buffer<char, 200> text_;
};

// Quotes and escapes text for JSON (UTF-8 passes through untouched).
std::string JsonQuote(std::string_view text);

namespace Trace {
using Sink = std::function<void(std::string_view line)>;
void SetSink(Sink sink);  // an empty sink turns the trace off
bool enabled();
void Emit(std::string_view event, const JsonFields& fields = {});
}  // namespace Trace

}  // namespace eng
