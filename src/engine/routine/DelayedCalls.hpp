#pragma once
// Calls by name, due after some seconds of scaled game time, run in the late phase after the routines. A call
// belongs to a component: it is dropped when the component is destroyed, but still runs while the component
// is disabled or its object inactive. Calls due in the same frame run by due time, then in the order they
// were asked for; a call never runs in the frame it was asked for.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Engine.hpp"
#include "engine/core/Object.hpp"

namespace eng {

class DelayedCalls : public System {
 public:
  explicit DelayedCalls(Engine& engine);
  ~DelayedCalls() override;
  DelayedCalls(const DelayedCalls&) = delete;
  DelayedCalls& operator=(const DelayedCalls&) = delete;

  // A null owner makes a call that only a scene unload or CancelInvoke(nullptr, ...) ends.
  void Invoke(Component* owner, std::string name, float delaySeconds, std::function<void()> fn);
  void CancelInvoke(Component* owner, std::string_view name);
  void CancelInvoke(Component* owner);
  bool IsInvoking(Component* owner, std::string_view name) const;
  bool IsInvoking(Component* owner) const;
  // Makes room for `count` calls waiting at once, so that asking for them costs no heap call.
  void Reserve(int count);

  void Frame(Engine& engine) override;
  void OnSceneUnloading(Scene& scene) override;

  static DelayedCalls& Get();

 private:
  struct Call {
    Weak<Component> owner;
    bool hasOwner = false;
    std::string name;
    double due = 0.0;
    std::uint64_t frame = 0;  // asked for in this frame
    std::function<void()> fn;
  };
  static bool BelongsTo(const Call& c, const Component* owner);
  double Now() const;
  template <typename Pred>
  void CancelWhere(Pred pred);

  Engine* engine_;
  struct Due {
    double due;
    std::uint64_t seq;
  };
  std::map<std::uint64_t, Call> calls_;                               // by the order they were asked for
  std::vector<std::map<std::uint64_t, Call>::node_type> spareNodes_;  // of calls that ran
  std::vector<Due> due_;                                              // this frame's, kept for its room
  std::uint64_t nextSeq_ = 1;
  double clock_ = 0.0;  // game time summed in double, so that long sessions keep their precision
  std::uint64_t clockFrame_ = 0;
};

}  // namespace eng
