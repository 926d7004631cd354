#include "engine/core/Trace.hpp"

#include <cmath>

#include <fmt/format.h>

#include "engine/core/Engine.hpp"

namespace eng {

std::string JsonQuote(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out.push_back('"');
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          out += fmt::format("\\u{:04x}", static_cast<unsigned>(c));
        } else {
          out.push_back(ch);
        }
    }
  }
  out.push_back('"');
  return out;
}

void JsonFields::Key(std::string_view key) {
  if (!text_.empty()) text_.push_back(',');
  text_ += JsonQuote(key);
  text_.push_back(':');
}

JsonFields& JsonFields::Add(std::string_view key, std::int64_t v) {
  Key(key);
  text_ += fmt::format("{}", v);
  return *this;
}

JsonFields& JsonFields::Add(std::string_view key, float v) {
  Key(key);
  text_ += std::isfinite(v) ? fmt::format("{}", v) : std::string("null");
  return *this;
}

JsonFields& JsonFields::Add(std::string_view key, double v) {
  Key(key);
  text_ += std::isfinite(v) ? fmt::format("{}", v) : std::string("null");
  return *this;
}

JsonFields& JsonFields::Add(std::string_view key, bool v) {
  Key(key);
  text_ += v ? "true" : "false";
  return *this;
}

JsonFields& JsonFields::Add(std::string_view key, std::string_view v) {
  Key(key);
  text_ += JsonQuote(v);
  return *this;
}

JsonFields& JsonFields::Add(std::string_view key, const JsonFields& object) {
  Key(key);
  text_.push_back('{');
  text_ += object.text();
  text_.push_back('}');
  return *this;
}

namespace Trace {
namespace {
Sink& TheSink() {
  static Sink sink;
  return sink;
}
}  // namespace

void SetSink(Sink sink) { TheSink() = std::move(sink); }
bool enabled() { return static_cast<bool>(TheSink()); }

void Emit(std::string_view event, const JsonFields& fields) {
  Sink& sink = TheSink();
  if (!sink) return;
  const Engine* e = Engine::TryGet();
  const std::uint64_t frame = e ? e->time().frameCount : 0;
  std::string line = fmt::format("{{\"frame\":{},\"event\":{}", frame, JsonQuote(event));
  if (!fields.empty()) {
    line.push_back(',');
    line += fields.text();
  }
  line.push_back('}');
  sink(line);
}
}  // namespace Trace

}  // namespace eng
