#pragma once
// The frame bookkeeping of a two-side lockstep: which inputs are in, which frame may run, and the input
// delay d, with no network in it (Session feeds it). Each side fills its own input slots in frame order,
// one slot per frame it runs, d frames ahead of the frame it runs; frame F runs once both sides' slots for
// F are filled. The first d frames of a match carry empty inputs on both sides.
//
// The delay is the same on both sides: the host decides every change and announces it with the first frame
// it applies from (ScheduleDelay, both sides alike). On the frame a change applies, a side fills one slot
// more per frame the delay grew, or none when it shrank by one, so every frame keeps exactly one input from
// each side and no slot is skipped or filled twice. Inputs live in fixed rings: no heap call per frame.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "engine/net/Wire.hpp"

namespace eng::net {

inline constexpr int kHostSide = 0;
inline constexpr int kGuestSide = 1;
inline constexpr int kMinDelay = 2;
inline constexpr int kMaxDelay = 12;

// One side's input for a frame: its bytes (valid until the frame is advanced past) and its pause mark.
struct SideFrame {
  std::span<const std::uint8_t> bytes;
  Mark mark = Mark::None;
};

// Both sides' inputs for one frame, the host's first.
struct FrameInputs {
  std::uint32_t frame = 0;
  std::array<SideFrame, 2> sides;
};

class Lockstep {
 public:
  // How far ahead of the running frame a slot may be filled: the peer runs at most d frames ahead of
  // us and fills at most d + 1 ahead of itself.
  static constexpr std::uint32_t kWindow = 64;

  Lockstep(int localSide, int initialDelay);

  int localSide() const { return local_; }
  // The next frame to run.
  std::uint32_t frame() const { return frame_; }
  // The delay in force for frame().
  int delay() const { return delay_; }
  // The delay the host last announced (frame() may not have reached it yet).
  int announcedDelay() const;
  // How many local slots the game fills before running frame(): usually 1; more on the frame the delay
  // grows, 0 on the frame it shrinks.
  int openSlots() const;
  std::uint32_t nextSlot(int side) const { return next_[static_cast<std::size_t>(side)]; }

  // Fills the next local slot; returns its frame. Only while openSlots() > 0.
  std::uint32_t PutLocal(std::span<const std::uint8_t> bytes, Mark mark);
  // Fills the peer's slot `frame`, which must be its next one and inside the window. False with the reason
  // in `error` otherwise (the peer broke the protocol).
  bool PutRemote(std::uint32_t frame, std::span<const std::uint8_t> bytes, Mark mark, std::string& error);
  // The delay is `delay` from frame `from` on: after every change already scheduled, after frame(), and
  // within [kMinDelay, kMaxDelay]; a shrink is by one frame at most. False with the reason otherwise.
  bool ScheduleDelay(std::uint32_t from, int delay, std::string& error);
  bool hasPendingDelay() const { return pendingCount_ > 0; }

  // Both sides' inputs for frame() are in.
  bool Ready() const;
  // frame()'s inputs; only when Ready().
  FrameInputs Inputs() const;
  // frame() has run: its slots are freed and the next frame is up (with any delay change due there).
  void Advance();

 private:
  struct Slot {
    bool filled = false;
    Mark mark = Mark::None;
    std::uint8_t size = 0;
    std::array<std::uint8_t, kMaxInputBytes> bytes{};
  };
  struct Change {
    std::uint32_t from = 0;
    int delay = 0;
  };
  Slot& At(int side, std::uint32_t frame);
  const Slot& At(int side, std::uint32_t frame) const;
  void Fill(int side, std::uint32_t frame, std::span<const std::uint8_t> bytes, Mark mark);

  int local_;
  std::uint32_t frame_ = 0;
  int delay_;
  std::array<std::uint32_t, 2> next_{};
  std::array<std::array<Slot, kWindow>, 2> slots_{};
  std::array<Change, 4> pending_{};
  std::size_t pendingCount_ = 0;
};

}  // namespace eng::net
