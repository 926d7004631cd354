/*
 * Turns arbitrary bytes into printable text and back. Escape copies each valid, printable UTF-8
 * sequence whole and writes other bytes as backslash codes; Escaped, Quoted and OneLine are thin
 * forms of it. Unquoted reverses Quoted and returns nothing for malformed input, so the codes the
 * two sides know must stay in step.
 */
#include "engine/core/Escape.hpp"

#include <fmt/format.h>

#include <charconv>
#include <cstddef>

namespace eng {

namespace {

// The length of the UTF-8 sequence at the start of `s` when it is a valid one and prints (no C1 control), else 0.
std::size_t PrintableSequence(std::string_view s) {
  // `s` must not be empty, as the first byte is read unchecked. The cast matters where char is
  // signed: bytes from 0x80 up would compare as negative.
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = b(0);
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0x20 && lead < 0x7F) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    if (lead == 0xC2) low = 0xA0;  // U+0080 to U+009F are controls
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  // The size test comes first so that a sequence cut off at the end is never read past. E2 82 AC
  // gives 3; E2 82 alone gives 0.
  if (s.size() < length || b(1) < low || b(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (b(i) < 0x80 || b(i) > 0xBF) return 0;
  }
  return length;
}

std::string Escape(std::string_view bytes, bool quotesToo) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const char c = bytes[i];
    // Both characters are printable, so this has to come before the sequence test, which would
    // copy them bare.
    if (quotesToo && (c == '\\' || c == '"')) {
      out += '\\';
      out += c;
      ++i;
      continue;
    }
    if (const std::size_t n = PrintableSequence(bytes.substr(i))) {
      out.append(bytes.substr(i, n));
      i += n;
      continue;
    }
    switch (c) {
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        // One bad byte is escaped and the scan resumes at the next: E2 41 becomes \xE2 followed by
        // a plain A. The two digits are fixed because Unquoted reads exactly two, whatever follows
        // them.
        out += fmt::format("\\x{:02X}", static_cast<unsigned char>(c));
        break;
    }
    ++i;
  }
  return out;
}

}  // namespace

std::string Escaped(std::string_view bytes) { return Escape(bytes, true); }

std::string Quoted(std::string_view bytes) { return '"' + Escaped(bytes) + '"'; }

// Not reversible: with backslashes left alone, a real line break and a typed backslash-n come out
// the same.
std::string OneLine(std::string_view text) { return Escape(text, false); }

std::optional<std::string> Unquoted(std::string_view quoted) {
  // The size test rejects a lone quote, which would otherwise serve as both the opening and the
  // closing one.
  if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') return std::nullopt;
  const std::string_view inside = quoted.substr(1, quoted.size() - 2);
  std::string out;
  for (std::size_t i = 0; i < inside.size(); ++i) {
    const char c = inside[i];
    if (c == '"') return std::nullopt;
    if (c != '\\') {
      out += c;
      continue;
    }
    // Steps on to the character after the backslash. If there is none, the backslash belonged to
    // the closing quote and the text never ended.
    if (++i == inside.size()) return std::nullopt;
    switch (inside[i]) {
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case '\\':
      case '"':
        out += inside[i];
        break;
      case 'x': {
        unsigned value = 0;
        const char* first = inside.data() + i + 1;
        if (inside.size() - i - 1 < 2) return std::nullopt;
        const auto [end, ec] = std::from_chars(first, first + 2, value, 16);
        // from_chars stops at the first character that is not a hex digit, so \x4G parses as 4
        // with `end` one short and is refused.
        if (ec != std::errc() || end != first + 2) return std::nullopt;
        out += static_cast<char>(value);
        // Stops on the second digit; the loop's own increment then moves past it.
        i += 2;
        break;
      }
      default:
        return std::nullopt;
    }
  }
  return out;
}

}  // namespace eng
