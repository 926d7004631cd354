#pragma once
// Checks of the command line's words, shared by the game's flags and the lab's.

#include <cstdint>
#include <optional>
#include <string>

namespace CLI {
class Validator;
}  // namespace CLI

namespace mergeduel {

// Digits only, and no more than fit: a negative number would wrap round and a huge one stop at the largest,
// both silently.
std::optional<std::uint64_t> ReadWholeNumber(const std::string& text);
// A whole number from `min` up, as ReadWholeNumber reads it.
CLI::Validator WholeNumber(std::uint64_t min);
// The first line of a parser's message, for a one-line refusal.
std::string FirstLine(std::string s);

}  // namespace mergeduel
