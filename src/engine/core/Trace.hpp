#pragma once
// The trace: one JSON object a line, each with the frame and the event name, for tests, replays and tools.
// The program decides where lines go; with no sink, Emit costs a branch.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace eng {

// Builds the fields of one JSON object in the order they are added.
class JsonFields {
 public:
  JsonFields& Add(std::string_view key, std::int64_t v);
  JsonFields& Add(std::string_view key, int v) { return Add(key, static_cast<std::int64_t>(v)); }
  JsonFields& Add(std::string_view key, float v);  // shortest text that reads back as the same float
  JsonFields& Add(std::string_view key, double v);
  JsonFields& Add(std::string_view key, bool v);
  JsonFields& Add(std::string_view key, std::string_view v);
  JsonFields& Add(std::string_view key, const char* v) { return Add(key, std::string_view(v)); }
  // A nested object made of `object`'s fields ({} when it has none).
  JsonFields& Add(std::string_view key, const JsonFields& object);
  const std::string& text() const { return text_; }
  bool empty() const { return text_.empty(); }

 private:
  void Key(std::string_view key);
  std::string text_;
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
