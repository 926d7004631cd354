/*
 * Reads whole numbers strictly from command-line words and wraps that reading as a CLI11 check.
 */
#include "lab/CommandWords.hpp"

#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <limits>

namespace mergeduel {

namespace {
constexpr std::uint64_t kLargest = std::numeric_limits<std::uint64_t>::max();
}  // namespace

std::optional<std::uint64_t> ReadWholeNumber(const std::string& text) {
  std::uint64_t v = 0;
  const char* first = text.data();
  const char* last = first + text.size();
  const bool digits =
      !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
  // The digit test comes first because from_chars alone would stop quietly at the first other
  // character, reading "12x" as 12.
  if (!digits) return std::nullopt;
  const auto [end, ec] = std::from_chars(first, last, v);
  // One past the largest, 18446744073709551616, is reported as out of range and refused.
  if (ec != std::errc() || end != last) return std::nullopt;
  return v;
}

CLI::Validator WholeNumber(std::uint64_t min) {
  return CLI::Validator(
      [min](std::string& text) {
        const auto v = ReadWholeNumber(text);
        // CLI11 takes an empty string as acceptance and any other as the reason for refusal.
        return v && *v >= min ? std::string()
                              : fmt::format("\"{}\" is not a whole number from {} to {}", text, min, kLargest);
      },
      "N");
}

std::string FirstLine(std::string s) {
  if (const auto nl = s.find('\n'); nl != std::string::npos) s.resize(nl);
  return s;
}

}  // namespace mergeduel
