// Pieces of the C++20 library that Emscripten's libc++ of this release lacks, included before every source of
// the browser build (web/Web.cmake). Each is what the standard says, for the uses the game has.
#pragma once
#include <bit>
#include <cstring>
#include <type_traits>

#if !defined(__cpp_lib_bit_cast)
namespace std {
template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
  static_assert(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> && is_trivially_copyable_v<From>);
  return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#if !defined(__cpp_lib_to_chars)
namespace std {
namespace compat_detail {
// Reads a float as from_chars does for chars_format::general: no leading space or '+', no hexadecimal
// prefix, and a value out of range is reported, not clamped.
template <class T, class Parse>
from_chars_result FloatFromChars(const char* first, const char* last, T& value, Parse parse) {
  if (first == last || *first == '+' || *first == ' ' || *first == '\t' || *first == '\n') {
    return {first, errc::invalid_argument};
  }
  string text(first, last);
  const size_t digits = text[0] == '-' ? 1 : 0;
  if (text.size() > digits + 1 && text[digits] == '0' && (text[digits + 1] == 'x' || text[digits + 1] == 'X')) {
    text.resize(digits + 1);  // "0x1p3" reads as the 0 in front
  }
  char* end = nullptr;
  errno = 0;
  const T parsed = parse(text.c_str(), &end);
  if (end == text.c_str()) return {first, errc::invalid_argument};
  const char* stop = first + (end - text.c_str());
  if (errno == ERANGE) return {stop, errc::result_out_of_range};
  value = parsed;
  return {stop, errc{}};
}
}  // namespace compat_detail

inline from_chars_result from_chars(const char* first, const char* last, float& value,
                                    chars_format = chars_format::general) {
  return compat_detail::FloatFromChars(first, last, value, [](const char* s, char** e) { return strtof(s, e); });
}
inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format = chars_format::general) {
  return compat_detail::FloatFromChars(first, last, value, [](const char* s, char** e) { return strtod(s, e); });
}
}  // namespace std
#endif

#if !defined(__cpp_lib_jthread)
namespace std {
// A thread joined when it goes away, without the stop token (nothing in the game asks for one).
class jthread {
 public:
  jthread() noexcept = default;
  template <class F, class... Args>
  explicit jthread(F&& f, Args&&... args) : thread_(std::forward<F>(f), std::forward<Args>(args)...) {}
  jthread(jthread&&) noexcept = default;
  jthread& operator=(jthread&& other) noexcept {
    if (thread_.joinable()) thread_.join();
    thread_ = std::move(other.thread_);
    return *this;
  }
  ~jthread() {
    if (thread_.joinable()) thread_.join();
  }
  bool joinable() const noexcept { return thread_.joinable(); }
  void join() { thread_.join(); }
  void detach() { thread_.detach(); }

 private:
  thread thread_;
};
}  // namespace std
#endif
