#pragma once
// A list of listeners, like Unity's UnityEvent. Listeners added or removed while it is being invoked take
// effect from the next invocation.

#include <functional>
#include <map>

namespace eng {

template <typename... Args>
class UiEvent {
 public:
  using Listener = std::function<void(Args...)>;

  int AddListener(Listener fn) {
    const int id = next_++;
    listeners_.emplace(id, std::move(fn));
    return id;
  }
  void RemoveListener(int id) { listeners_.erase(id); }
  void RemoveAllListeners() { listeners_.clear(); }
  int listenerCount() const { return static_cast<int>(listeners_.size()); }
  void Invoke(Args... args) const {
    const auto copy = listeners_;
    for (const auto& [id, fn] : copy) fn(args...);
  }

 private:
  std::map<int, Listener> listeners_;
  int next_ = 1;
};

}  // namespace eng
