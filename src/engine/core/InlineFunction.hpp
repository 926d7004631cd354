#pragma once
// A callable kept inside the object itself, never on the heap: what std::function does for small captures
// only (two pointers' worth), for captures up to `Capacity` bytes. A callable that does not fit fails to
// compile, so code that keeps many short-lived callbacks (tweens) cannot fall back to the heap unnoticed.
// Copies copy the callable, like std::function; a std::function fits too, and is kept as it is.

#include <cstddef>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

namespace eng {

template <typename Signature, std::size_t Capacity = 48>
class InlineFunction;

template <typename R, typename... Args, std::size_t Capacity>
class InlineFunction<R(Args...), Capacity> {
 public:
  InlineFunction() noexcept = default;
  InlineFunction(std::nullptr_t) noexcept {}  // NOLINT(google-explicit-constructor): like std::function

  template <typename F, typename D = std::decay_t<F>,
            typename = std::enable_if_t<!std::is_same_v<D, InlineFunction> && std::is_invocable_r_v<R, D&, Args...>>>
  InlineFunction(F&& f) {  // NOLINT(google-explicit-constructor): a lambda reads like a function
    static_assert(sizeof(D) <= Capacity, "the callable's captures do not fit: keep fewer, or raise the capacity");
    static_assert(alignof(D) <= alignof(std::max_align_t), "the callable needs a stricter alignment");
    static_assert(std::is_copy_constructible_v<D>, "the callable must be copyable");
    if constexpr (std::is_pointer_v<D> || std::is_member_pointer_v<D> || IsStdFunction<D>::value) {
      if (!f) return;  // a null pointer or an empty std::function makes an empty function
    }
    ::new (static_cast<void*>(buffer_)) D(std::forward<F>(f));
    ops_ = &kOps<D>;
  }

  InlineFunction(const InlineFunction& other) {
    if (other.ops_) {
      other.ops_->copy(buffer_, other.buffer_);
      ops_ = other.ops_;
    }
  }
  InlineFunction(InlineFunction&& other) noexcept {
    if (other.ops_) {
      other.ops_->move(buffer_, other.buffer_);
      ops_ = std::exchange(other.ops_, nullptr);
    }
  }
  InlineFunction& operator=(const InlineFunction& other) {
    if (this != &other) {
      InlineFunction copy(other);
      *this = std::move(copy);
    }
    return *this;
  }
  InlineFunction& operator=(InlineFunction&& other) noexcept {
    if (this != &other) {
      reset();
      if (other.ops_) {
        other.ops_->move(buffer_, other.buffer_);
        ops_ = std::exchange(other.ops_, nullptr);
      }
    }
    return *this;
  }
  InlineFunction& operator=(std::nullptr_t) noexcept {
    reset();
    return *this;
  }
  ~InlineFunction() { reset(); }

  explicit operator bool() const noexcept { return ops_ != nullptr; }
  R operator()(Args... args) const {
    if (!ops_) throw std::bad_function_call();
    return ops_->call(buffer_, std::forward<Args>(args)...);
  }

 private:
  template <typename T>
  struct IsStdFunction : std::false_type {};
  template <typename S>
  struct IsStdFunction<std::function<S>> : std::true_type {};

  struct Ops {
    R (*call)(void*, Args&&...);
    void (*copy)(void* to, const void* from);
    void (*move)(void* to, void* from) noexcept;  // leaves `from` destroyed (a copy, for const captures)
    void (*destroy)(void*) noexcept;
  };
  template <typename D>
  static constexpr Ops kOps{
      [](void* p, Args&&... args) -> R { return std::invoke(*static_cast<D*>(p), std::forward<Args>(args)...); },
      [](void* to, const void* from) { ::new (to) D(*static_cast<const D*>(from)); },
      [](void* to, void* from) noexcept {
        ::new (to) D(std::move(*static_cast<D*>(from)));
        static_cast<D*>(from)->~D();
      },
      [](void* p) noexcept { static_cast<D*>(p)->~D(); },
  };

  void reset() noexcept {
    if (const Ops* ops = std::exchange(ops_, nullptr)) ops->destroy(buffer_);
  }

  alignas(std::max_align_t) mutable unsigned char buffer_[Capacity];
  const Ops* ops_ = nullptr;
};

}  // namespace eng
