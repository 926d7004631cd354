#pragma once
// A routine is a C++20 coroutine run by the Scheduler in the late phase. Its body waits with
// `co_await WaitFrame{}` (the next frame), `co_await WaitSeconds{s}` (s seconds of scaled game time) or
// `co_await OtherRoutine()` (runs the other one at once, carries on when it has finished; an exception that
// escapes it comes out of the co_await). Nothing else can be awaited, so a stray awaitable fails to compile.

#include <coroutine>
#include <cstddef>
#include <exception>
#include <utility>

namespace eng {

namespace detail {
// Coroutine frames of routines are kept for the next routine of a like size once they finish (pieces start
// one at every spawn and merge), so that a running game makes no heap call for them. Per thread.
void* TakeRoutineFrame(std::size_t size);
void GiveRoutineFrame(void* frame, std::size_t size) noexcept;
}  // namespace detail

struct WaitFrame {};
// Zero or less still waits for the next resume point.
struct WaitSeconds {
  float seconds = 0.0f;
};

class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;
  enum class WaitKind { Frame, Seconds };

  Routine() = default;
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  explicit operator bool() const noexcept { return static_cast<bool>(handle_); }
  // Hands the coroutine frame over to the caller (the scheduler), who then destroys it.
  Handle Release() noexcept { return std::exchange(handle_, {}); }

 private:
  explicit Routine(Handle h) noexcept : handle_(h) {}
  void Reset() noexcept {
    if (handle_) std::exchange(handle_, {}).destroy();
  }

  Handle handle_;
};

struct Routine::promise_type {
  // What the body asked for at its latest suspension; the scheduler reads it.
  WaitKind wait = WaitKind::Frame;
  float seconds = 0.0f;
  Handle nested;                   // a routine awaited by this one, not yet taken over by the scheduler
  std::exception_ptr error;        // escaped this body
  std::exception_ptr nestedError;  // escaped the awaited routine; rethrown at its co_await

  static void* operator new(std::size_t size) { return detail::TakeRoutineFrame(size); }
  static void operator delete(void* frame, std::size_t size) noexcept { detail::GiveRoutineFrame(frame, size); }

  promise_type() = default;
  promise_type(const promise_type&) = delete;
  promise_type& operator=(const promise_type&) = delete;
  ~promise_type() {
    if (nested) nested.destroy();
  }

  Routine get_return_object() noexcept { return Routine(Handle::from_promise(*this)); }
  // Suspended at birth: the scheduler runs the first step when it is started.
  std::suspend_always initial_suspend() noexcept { return {}; }
  std::suspend_always final_suspend() noexcept { return {}; }
  void return_void() noexcept {}
  void unhandled_exception() noexcept { error = std::current_exception(); }

  std::suspend_always await_transform(WaitFrame) noexcept {
    wait = WaitKind::Frame;
    return {};
  }
  std::suspend_always await_transform(WaitSeconds w) noexcept {
    wait = WaitKind::Seconds;
    seconds = w.seconds;
    return {};
  }

  struct NestedAwaiter {
    promise_type* self;
    bool empty;
    bool await_ready() const noexcept { return empty; }
    void await_suspend(std::coroutine_handle<>) const noexcept {}
    void await_resume() const {
      if (self->nestedError) std::rethrow_exception(std::exchange(self->nestedError, nullptr));
    }
  };
  NestedAwaiter await_transform(Routine routine) noexcept {
    nested = routine.Release();
    return {this, !nested};
  }
};

}  // namespace eng
