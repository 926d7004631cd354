/*
 * Builds JSON text piece by piece and hands each finished line to one shared sink. JsonFields
 * holds comma-separated pairs without outer braces, so its text can be spliced into a nested
 * object or, by Emit, into a line after the frame and event. Keys and string values pass through
 * AppendQuoted, which writes to a std::string or an fmt buffer alike.
 */
#include "engine/core/Trace.hpp"

#include <cmath>
#include <iterator>

#include "engine/core/Engine.hpp"

namespace eng {

namespace {

// Appends `text` quoted and escaped to `out` (a std::string or an fmt buffer).
template <typename Out>
void Put(Out& out, std::string_view text) {
  // Copies bytes unescaped; both output types accept this pointer-pair append.
  out.append(text.data(), text.data() + text.size());
}

template <typename Out>
void AppendQuoted(Out& out, std::string_view text) {
  constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  for (const char ch : text) {
    // Where char is signed, UTF-8 bytes from 0x80 up would be negative and pass the c < 0x20 test.
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"':
        Put(out, "\\\"");
        break;
      case '\\':
        Put(out, "\\\\");
        break;
      case '\n':
        Put(out, "\\n");
        break;
      case '\r':
        Put(out, "\\r");
        break;
      case '\t':
        Put(out, "\\t");
        break;
      default:
        if (c < 0x20) {
          const char escaped[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
          Put(out, std::string_view(escaped, sizeof escaped));
        } else {
          out.push_back(ch);
        }
    }
  }
  out.push_back('"');
}

}  // namespace

std::string JsonQuote(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  AppendQuoted(out, text);
  return out;
}

void JsonFields::Key(std::string_view key) {
  // Empty text means this is the first field, which takes no comma. Repeated keys are not merged.
  if (text_.size() != 0) text_.push_back(',');
  AppendQuoted(text_, key);
  text_.push_back(':');
}

JsonFields& JsonFields::Add(std::string_view key, std::int64_t v) {
  Key(key);
  fmt::format_to(std::back_inserter(text_), "{}", v);
  return *this;
}

JsonFields& JsonFields::Add(std::string_view key, float v) {
  Key(key);
  // JSON has no NaN or infinity, so null keeps the line parseable.
  if (std::isfinite(v)) {
    fmt::format_to(std::back_inserter(text_), "{}", v);
  } else {
    Put(text_, "null");
  }
  return *this;
}

JsonFields& JsonFields::Add(std::string_view key, double v) {
  Key(key);
  if (std::isfinite(v)) {
    fmt::format_to(std::back_inserter(text_), "{}", v);
  } else {
    Put(text_, "null");
  }
  return *this;
}

JsonFields& JsonFields::Add(std::string_view key, bool v) {
  Key(key);
  Put(text_, v ? "true" : "false");
  return *this;
}

JsonFields& JsonFields::Add(std::string_view key, std::string_view v) {
  Key(key);
  AppendQuoted(text_, v);
  return *this;
}

JsonFields& JsonFields::Add(std::string_view key, const JsonFields& object) {
  Key(key);
  text_.push_back('{');
  Put(text_, object.text());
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
  // Lines emitted while there is no engine carry frame 0.
  const std::uint64_t frame = e ? e->time().frameCount : 0;
  fmt::basic_memory_buffer<char, 512> line;
  fmt::format_to(std::back_inserter(line), "{{\"frame\":{},\"event\":", frame);
  AppendQuoted(line, event);
  if (!fields.empty()) {
    line.push_back(',');
    Put(line, fields.text());
  }
  line.push_back('}');
  // The view points into this call's buffer, so a sink that keeps the line must copy it.
  sink(std::string_view(line.data(), line.size()));
}
}  // namespace Trace

}  // namespace eng
