/*
 * Keeps a ring of input slots for each side, indexed by frame number, and decides from them which
 * frame may run. PutLocal and PutRemote fill slots through Fill in strict frame order, counted per
 * side in next_. Ready looks at both slots of frame_, Inputs gives views into them, and Advance
 * frees them and moves on. Changes of delay wait in pending_, earliest first, until Advance
 * reaches their frame.
 */
#include "engine/net/Lockstep.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "engine/core/Assert.hpp"

namespace eng::net {

Lockstep::Lockstep(int localSide, int initialDelay) : local_(localSide), delay_(initialDelay) {
  MD_ASSERT(localSide == kHostSide || localSide == kGuestSide, "a side is the host's or the guest's");
  MD_ASSERT(initialDelay >= kMinDelay && initialDelay <= kMaxDelay, "the delay starts within its bounds");
  // The frames before the first input can arrive carry nothing on either side.
  for (int side = 0; side < 2; ++side) {
    for (std::uint32_t f = 0; f < static_cast<std::uint32_t>(initialDelay); ++f) Fill(side, f, {}, Mark::None);
    // With a delay of 3, frames 0 to 2 are filled above and the first real input is for frame 3.
    // Both programs must start with the same delay, or PutRemote refuses the first input as out of
    // order.
    next_[static_cast<std::size_t>(side)] = static_cast<std::uint32_t>(initialDelay);
  }
}

int Lockstep::announcedDelay() const { return pendingCount_ > 0 ? pending_[pendingCount_ - 1].delay : delay_; }

int Lockstep::openSlots() const {
  // Signed, because target minus next_ is -1 once the slots are filled. At frame 11 with next_ at
  // 14, a delay of 3 opens one slot, 5 opens three and 2 opens none.
  const std::int64_t target = std::int64_t{frame_} + delay_;
  return static_cast<int>(std::max<std::int64_t>(0, target - next_[static_cast<std::size_t>(local_)] + 1));
}

Lockstep::Slot& Lockstep::At(int side, std::uint32_t frame) {
  return slots_[static_cast<std::size_t>(side)][frame % kWindow];
}
const Lockstep::Slot& Lockstep::At(int side, std::uint32_t frame) const {
  return slots_[static_cast<std::size_t>(side)][frame % kWindow];
}

void Lockstep::Fill(int side, std::uint32_t frame, std::span<const std::uint8_t> bytes, Mark mark) {
  Slot& slot = At(side, frame);
  MD_ASSERT(!slot.filled, "a slot is filled once between two runs of its frame");
  slot.filled = true;
  slot.mark = mark;
  slot.size = static_cast<std::uint8_t>(bytes.size());
  std::copy(bytes.begin(), bytes.end(), slot.bytes.begin());
}

std::uint32_t Lockstep::PutLocal(std::span<const std::uint8_t> bytes, Mark mark) {
  MD_ASSERT(openSlots() > 0, "the game fills only the slots that are open");
  MD_ASSERT(bytes.size() <= kMaxInputBytes, "an input fits its slot");
  const std::uint32_t frame = next_[static_cast<std::size_t>(local_)]++;
  Fill(local_, frame, bytes, mark);
  return frame;
}

bool Lockstep::PutRemote(std::uint32_t frame, std::span<const std::uint8_t> bytes, Mark mark, std::string& error) {
  const int side = 1 - local_;
  std::uint32_t& next = next_[static_cast<std::size_t>(side)];
  if (frame != next) {
    error = fmt::format("the other side sent the input of frame {} where frame {} was due", frame, next);
    return false;
  }
  // Frames 10 and 74 share a slot, so at frame 10 the last input taken is for 73. The subtraction
  // cannot wrap: Advance needs both slots filled, so next is at least frame_.
  if (frame - frame_ >= kWindow) {
    error = fmt::format("the other side sent the input of frame {}, too far ahead of frame {}", frame, frame_);
    return false;
  }
  if (bytes.size() > kMaxInputBytes) {
    error = "the other side sent an input too long";
    return false;
  }
  Fill(side, frame, bytes, mark);
  ++next;
  return true;
}

bool Lockstep::ScheduleDelay(std::uint32_t from, int delay, std::string& error) {
  const std::uint32_t after = pendingCount_ > 0 ? pending_[pendingCount_ - 1].from : frame_;
  // Keeps pending_ in rising order, so Advance need look only at its first entry.
  if (from <= after) {
    error = fmt::format("a change of delay for frame {} came after that frame", from);
    return false;
  }
  // A drop of two or more would leave local slots already filled beyond the new target.
  if (delay < kMinDelay || delay > kMaxDelay || delay < announcedDelay() - 1) {
    error = fmt::format("a change of delay from {} to {} frames", announcedDelay(), delay);
    return false;
  }
  if (pendingCount_ == pending_.size()) {
    error = "too many changes of delay at once";
    return false;
  }
  pending_[pendingCount_++] = Change{from, delay};
  return true;
}

bool Lockstep::Ready() const { return At(kHostSide, frame_).filled && At(kGuestSide, frame_).filled; }

FrameInputs Lockstep::Inputs() const {
  MD_ASSERT(Ready(), "a frame's inputs are read once both are in");
  FrameInputs inputs;
  inputs.frame = frame_;
  for (int side = 0; side < 2; ++side) {
    const Slot& slot = At(side, frame_);
    inputs.sides[static_cast<std::size_t>(side)] = SideFrame{std::span(slot.bytes.data(), slot.size), slot.mark};
  }
  return inputs;
}

void Lockstep::Advance() {
  MD_ASSERT(Ready(), "a frame runs only with both inputs");
  At(kHostSide, frame_).filled = false;
  At(kGuestSide, frame_).filled = false;
  ++frame_;
  // Equality is enough: `from` was ahead of frame_ when scheduled, and frame_ rises by one at a
  // time.
  if (pendingCount_ > 0 && pending_[0].from == frame_) {
    delay_ = pending_[0].delay;
    std::move(pending_.begin() + 1, pending_.begin() + static_cast<std::ptrdiff_t>(pendingCount_), pending_.begin());
    --pendingCount_;
  }
}

}  // namespace eng::net
