/*
 * Drives a match from waiting or joining through the handshake to running and ended. Service
 * drains the link, hands decoded messages to Handle, checks the time limits and sends what has
 * gathered in out_, the buffer that outgoing messages share. While running, the game fills the
 * open slots with Submit, then calls Inputs and Advance once Ready. End records the first cause
 * and stops the match at once; EndAfterInputs holds the peer's departure back until SettleEnd
 * finds no frame left that can run.
 */
#include "engine/net/Session.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <thread>
#include <utility>

#include "engine/core/Assert.hpp"
#include "engine/core/Log.hpp"

namespace eng::net {

namespace {

// Room for a frame's messages and the match settings, so a packet is built without a heap call.
constexpr std::size_t kPacketRoom = kMaxMatchBytes + 512;
// Host: frames between two changes of delay, and how long the round trip must ask for less before the
// delay shrinks (by one frame): it grows at once, it shrinks slowly.
constexpr std::uint32_t kDelayCooldown = 75;
// Counted in calls of Submit, about one a frame, so roughly two seconds at 75 frames a second.
constexpr int kFramesBeforeShrink = 150;

// The words complete the "sent ... out of turn" message at the end of Handle.
const char* MessageName(Kind kind) {
  switch (kind) {
    case Kind::Hello:
      return "a hello";
    case Kind::Welcome:
      return "the match settings";
    case Kind::Input:
      return "an input";
    case Kind::Delay:
      return "a change of delay";
    case Kind::Checksum:
      return "a checksum";
    case Kind::Ping:
    case Kind::Pong:
      return "a ping";
    case Kind::Bye:
      return "a goodbye";
  }
  return "a message";
}

}  // namespace

std::unique_ptr<Session> Session::Host(std::uint16_t port, SessionSettings settings, std::string& error) {
  MD_ASSERT(settings.match.size() <= kMaxMatchBytes, "the match settings fit their limit");
  MD_ASSERT(settings.build.size() <= kMaxBuildBytes, "the build id fits its limit");
  MD_ASSERT(settings.profile.size() <= kMaxProfileBytes, "the profile fits its limit");
  auto link = Link::Host(port, error);
  if (!link) return nullptr;
  auto session = std::unique_ptr<Session>(new Session(std::move(link), kHostSide, std::move(settings)));
  // MaybeWelcome sends match_ to the guest. A guest's match_ stays empty until the Welcome fills
  // it, whatever its own settings hold.
  session->match_ = session->settings_.match;
  return session;
}

std::unique_ptr<Session> Session::Join(std::string_view host, std::uint16_t port, SessionSettings settings,
                                       std::string& error) {
  MD_ASSERT(settings.build.size() <= kMaxBuildBytes, "the build id fits its limit");
  MD_ASSERT(settings.profile.size() <= kMaxProfileBytes, "the profile fits its limit");
  auto link = Link::Join(host, port, error);
  if (!link) return nullptr;
  auto session = std::unique_ptr<Session>(new Session(std::move(link), kGuestSide, std::move(settings)));
  session->joinedAddress_ = fmt::format("{}:{}", host, port);
  return session;
}

bool Session::ParseAddress(std::string_view text, std::string& host, std::uint16_t& port, std::string& error) {
  // The last colon splits the text, so everything before it, other colons included, is the host.
  const auto colon = text.rfind(':');
  if (colon == std::string_view::npos || colon == 0) {
    error = fmt::format("\"{}\" is not HOST:PORT", text);
    return false;
  }
  const std::string_view digits = text.substr(colon + 1);
  unsigned value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // from_chars stops at the first character that is not a digit, so "80x" is caught by the check
  // on `end` and "70000" by the range. `host` and `port` are written only after every check has
  // passed.
  if (ec != std::errc() || end != digits.data() + digits.size() || value == 0 || value > 65535) {
    error = fmt::format("\"{}\" is not a port from 1 to 65535", digits);
    return false;
  }
  host = std::string(text.substr(0, colon));
  port = static_cast<std::uint16_t>(value);
  return true;
}

Session::Session(std::unique_ptr<Link> link, int side, SessionSettings settings)
    : link_(std::move(link)),
      side_(side),
      settings_(std::move(settings)),
      state_(side == kHostSide ? SessionState::Waiting : SessionState::Joining),
      started_(Clock::now()),
      lastHeard_(started_),
      lastPing_(started_) {
  out_.reserve(kPacketRoom);
  match_.reserve(kMaxMatchBytes);
}

Session::~Session() = default;

// Milliseconds since this session was made, wrapping after about 49 days. The peer sends the stamp
// back in its Pong, so the two clocks need not agree.
std::uint32_t Session::Stamp() const {
  return static_cast<std::uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started_).count());
}

std::string_view Session::PeerName() const { return side_ == kHostSide ? "the guest" : "the host"; }

void Session::Service() {
  // An ended session still polls while the link is up, so that its last packets can get through;
  // LingerOnce depends on this.
  if (end_ != SessionEnd::None && !link_->connected()) return;
  for (LinkEvent event = link_->Poll(); event.type != LinkEvent::Type::None; event = link_->Poll()) {
    switch (event.type) {
      case LinkEvent::Type::Connected:
        state_ = SessionState::Handshake;
        lastHeard_ = Clock::now();
        // A hello goes alone in its packet, first: any later version can still read its protocol number.
        wire::Hello(out_, settings_.protocol, settings_.build, settings_.profile);
        Flush();
        // The first ping goes out at once instead of after pingEvery, because MaybeWelcome waits
        // for a measured round trip.
        lastPing_ = Clock::now();
        wire::Ping(out_, Stamp());
        Flush();
        break;
      case LinkEvent::Type::Received: {
        // Any packet counts as a sign of life, whatever is in it.
        lastHeard_ = Clock::now();
        std::span<const std::uint8_t> packet = event.data;
        Message message;
        // A packet can carry several messages back to back. Those after one that ends the session
        // are dropped.
        while (!packet.empty() && end_ == SessionEnd::None) {
          if (!wire::Decode(packet, message)) {
            End(SessionEnd::Failed, fmt::format("{} sent a message this game cannot read", PeerName()));
            link_->Close();
            break;
          }
          Handle(message);
        }
        break;
      }
      case LinkEvent::Type::Closed:
        if (state_ == SessionState::Joining) {
          End(SessionEnd::Failed, fmt::format("no answer from {}", joinedAddress_));
        } else {
          EndAfterInputs(SessionEnd::Gone, fmt::format("{} is gone", PeerName()));
        }
        break;
      case LinkEvent::Type::None:
        break;
    }
  }
  // The time limits, the handshake and the final flush below are for a live session only.
  if (end_ != SessionEnd::None) return;

  const auto now = Clock::now();
  if (state_ == SessionState::Joining && now - started_ > settings_.joinLimit) {
    End(SessionEnd::Failed, fmt::format("no answer from {}", joinedAddress_));
    return;
  }
  if (state_ == SessionState::Handshake || state_ == SessionState::Running) {
    // Once the peer's end is noted, its silence is expected while the remaining frames run.
    if (peerEnd_ == SessionEnd::None && now - lastHeard_ > settings_.silenceLimit) {
      EndAfterInputs(SessionEnd::Gone,
                     fmt::format("{} is gone: nothing heard for {} s", PeerName(),
                                 std::chrono::duration_cast<std::chrono::seconds>(settings_.silenceLimit).count()));
    }
    if (now - lastPing_ >= settings_.pingEvery) {
      lastPing_ = now;
      // Pings go out even while the game waits for an input, so a stalled match does not look like
      // a dead peer. Their answers also feed the choice of delay.
      wire::Ping(out_, Stamp());
    }
  }
  // The flush comes last, so pongs, the ping and a Welcome from this pass leave together in one
  // packet.
  MaybeWelcome();
  SettleEnd();
  Flush();
}

// A case that returns has dealt with the message, if only by ending the session. A case that
// breaks has found it wrong for this side or state, and falls through to the "out of turn" end at
// the bottom.
void Session::Handle(const Message& message) {
  const bool running = state_ == SessionState::Running;
  std::string error;
  switch (message.kind) {
    case Kind::Hello:
      if (state_ == SessionState::Handshake && !helloAgreed_) return HandleHello(message);
      break;
    case Kind::Welcome:
      if (side_ == kGuestSide && state_ == SessionState::Handshake && helloAgreed_) {
        // Checked before the Lockstep is built, because its constructor asserts the delay's bounds
        // and a bad value from the peer should end the session with a message instead.
        if (message.delay < kMinDelay || message.delay > kMaxDelay || message.bytes.size() > kMaxMatchBytes) {
          End(SessionEnd::Failed, "the host's match settings are out of range");
          return;
        }
        match_.assign(message.bytes.begin(), message.bytes.end());
        lockstep_.emplace(side_, message.delay);
        // Set at once, so inputs that follow the Welcome in the same packet are already accepted.
        state_ = SessionState::Running;
        Log::Info("network: joined {}, input delay {} frames", joinedAddress_, message.delay);
        return;
      }
      break;
    case Kind::Input:
      if (running) {
        if (!lockstep_->PutRemote(message.frame, message.bytes, message.mark, error)) End(SessionEnd::Failed, error);
        return;
      }
      break;
    case Kind::Delay:
      // Only the host decides the delay, so one announced by a guest counts as out of turn.
      if (running && side_ == kGuestSide) {
        if (!lockstep_->ScheduleDelay(message.frame, message.delay, error)) End(SessionEnd::Failed, error);
        return;
      }
      break;
    case Kind::Checksum:
      if (running) return HandleChecksum(message.frame, message.checksum, false);
      break;
    case Kind::Ping:
      // Only queued here; the flush at the end of Service sends it. The measured round trip
      // therefore includes the time a ping waits for the peer's loop.
      wire::Pong(out_, message.stamp);
      return;
    case Kind::Pong: {
      const std::uint32_t now = Stamp();
      // A stamp later than now would wrap the unsigned subtraction into a huge sample, so it is
      // ignored. A stamp of 1000 answered at 1048 gives 48 ms.
      if (message.stamp <= now) roundTrip_.Sample(now - message.stamp);
      return;
    }
    case Kind::Bye:
      // The channel is ordered, so the inputs sent before the goodbye are already in their slots
      // and can still run.
      EndAfterInputs(SessionEnd::Left, fmt::format("{} left", PeerName()));
      return;
  }
  End(SessionEnd::Failed, fmt::format("{} sent {} out of turn", PeerName(), MessageName(message.kind)));
}

void Session::HandleHello(const Message& message) {
  const std::string_view theirs(reinterpret_cast<const char*>(message.bytes.data()), message.bytes.size());
  std::string refusal;
  // The checks run from the broadest to the narrowest, and the first difference found is the one
  // reported.
  if (message.magic != kMagic) {
    refusal = "the other program is not mergeduel";
  } else if (message.protocol != settings_.protocol) {
    refusal = fmt::format("the network protocols differ: this game speaks version {}, the other version {}",
                          settings_.protocol, message.protocol);
  } else if (theirs != settings_.build) {
    refusal = fmt::format("the builds differ: this game is \"{}\", the other \"{}\"; both players need the same build",
                          settings_.build, theirs);
  }
  if (!refusal.empty()) {
    End(SessionEnd::Refused, std::move(refusal));
    // Close lets what is queued go out first, so this side's hello can still arrive and the other
    // side can find the same difference itself.
    link_->Close();
    return;
  }
  peerProfile_.assign(message.profile.begin(), message.profile.end());
  helloAgreed_ = true;
}

void Session::MaybeWelcome() {
  // The host answers once the hellos agree and the first ping is back, so the delay starts where the round
  // trip puts it.
  if (side_ != kHostSide || state_ != SessionState::Handshake || !helloAgreed_ || !roundTrip_.measured()) return;
  const int delay = DelayForRoundTrip(roundTrip_.smoothed(), roundTrip_.deviation(), settings_.framesPerSecond);
  wire::Welcome(out_, static_cast<std::uint8_t>(delay), match_);
  // Both sides must start from the same delay, so the host uses the very value it put in the
  // Welcome.
  lockstep_.emplace(side_, delay);
  state_ = SessionState::Running;
  Log::Info("network: a guest joined on port {}, input delay {} frames", port(), delay);
}

// Called for this side's sums from Advance and for the peer's from Handle. Either may come first;
// the one that comes second does the comparing.
void Session::HandleChecksum(std::uint32_t frame, std::uint64_t value, bool local) {
  if (!local && (frame + 1) % settings_.checksumEvery != 0) {
    End(SessionEnd::Failed, fmt::format("{} sent a checksum for frame {}, not a checkpoint", PeerName(), frame));
    return;
  }
  // With a checksum every 75 frames, frame 74 goes to entry 0, 149 to entry 1 and 374 to entry 0
  // again. The stored frame number tells such checkpoints apart.
  const std::size_t at = (frame / settings_.checksumEvery) % localSums_.size();
  Sum& mine = local ? localSums_[at] : remoteSums_[at];
  mine = Sum{true, frame, value};
  const Sum& other = local ? remoteSums_[at] : localSums_[at];
  // The other side's sum is not in yet, or the entry still holds another checkpoint; this sum
  // stays stored until its partner comes.
  if (!other.has || other.frame != frame) return;
  if (other.value != value) {
    outOfSyncFrame_ = frame;
    End(SessionEnd::OutOfSync, fmt::format("out of sync at frame {}", frame));
  }
  localSums_[at].has = false;
  remoteSums_[at].has = false;
}

// The lockstep outlives the end of the match, so frame() and delay() still answer then, while
// openSlots() drops to 0 and the game stops submitting.
std::uint32_t Session::frame() const { return lockstep_ ? lockstep_->frame() : 0; }
int Session::delay() const { return lockstep_ ? lockstep_->delay() : kMinDelay; }
int Session::openSlots() const { return running() ? lockstep_->openSlots() : 0; }

void Session::Submit(std::span<const std::uint8_t> input, Mark mark) {
  MD_ASSERT(openSlots() > 0, "inputs go into open slots, while running");
  MD_ASSERT(input.size() <= kMaxInputBytes, "an input fits its slot");
  // Must come before PutLocal: DecideDelay reckons from the slot about to be filled, and its
  // announcement has to precede this input in the packet.
  if (side_ == kHostSide) DecideDelay();
  const std::uint32_t frame = lockstep_->PutLocal(input, mark);
  wire::Input(out_, frame, mark, input);
  // Waits for the last open slot, so when the delay grows, the extra inputs share one packet.
  if (lockstep_->openSlots() == 0) Flush();
}

void Session::DecideDelay() {
  // One change at a time, and none before frame 75, since lastDelayChange_ starts at 0. The
  // cooldown runs from the frame a change applies on, not from its announcement.
  if (lockstep_->hasPendingDelay() || !roundTrip_.measured() || lockstep_->frame() < lastDelayChange_ + kDelayCooldown)
    return;
  const int current = lockstep_->delay();
  const int wanted = DelayForRoundTrip(roundTrip_.smoothed(), roundTrip_.deviation(), settings_.framesPerSecond);
  int next = current;
  // Growth goes straight to the wanted delay, say from 3 to 6, while a shrink takes one frame at a
  // time and needs an unbroken run of lower readings: an equal or higher one resets the count.
  if (wanted > current) {
    next = wanted;
    framesAskingLess_ = 0;
  } else if (wanted < current) {
    if (++framesAskingLess_ >= kFramesBeforeShrink) next = current - 1;
  } else {
    framesAskingLess_ = 0;
  }
  if (next == current) return;
  // From the frame after the slot about to be filled: the guest has this announcement before it runs that
  // slot's frame, and so before it fills any slot of the new delay.
  const std::uint32_t from = lockstep_->nextSlot(side_) + 1;
  std::string error;
  // At frame 100 with a delay of 4, the slot about to be filled is 104 and the change applies from
  // 105. The guest cannot run 104 without the input that follows this announcement. The assert
  // holds because no change is pending, DelayForRoundTrip keeps to the bounds and a shrink is by
  // one.
  const bool scheduled = lockstep_->ScheduleDelay(from, next, error);
  MD_ASSERT(scheduled, "the host schedules only changes the lockstep takes");
  wire::Delay(out_, from, static_cast<std::uint8_t>(next));
  lastDelayChange_ = from;
  framesAskingLess_ = 0;
}

bool Session::Ready() const { return running() && lockstep_->Ready(); }

FrameInputs Session::Inputs() const {
  MD_ASSERT(Ready(), "a frame's inputs are read once both are in");
  return lockstep_->Inputs();
}

// Frames count from 0, so with 75 frames between checksums the first is due on frame 74, then 149.
bool Session::checksumDue() const { return running() && (lockstep_->frame() + 1) % settings_.checksumEvery == 0; }

void Session::Advance(std::optional<std::uint64_t> checksum) {
  MD_ASSERT(Ready(), "a frame is advanced past once it could run");
  MD_ASSERT(checksum.has_value() == checksumDue(), "a checksum comes with exactly the frames that take one");
  const FrameInputs inputs = lockstep_->Inputs();
  for (std::size_t side = 0; side < 2; ++side) {
    // Marks tell of changes: a frame with Mark::None leaves the side paused or running as it was.
    if (inputs.sides[side].mark == Mark::Paused) paused_[side] = true;
    if (inputs.sides[side].mark == Mark::Resumed) paused_[side] = false;
  }
  // Before the lockstep advances, because the spans in `inputs` point into slots that Advance
  // frees.
  if (recorder_) recorder_(inputs);
  lockstep_->Advance();
  if (checksum) {
    // Uses inputs.frame, since frame() is already one further. The sum is sent before it is
    // compared, so the peer receives it even if the comparison ends the session here.
    wire::Checksum(out_, inputs.frame, *checksum);
    Flush();
    HandleChecksum(inputs.frame, *checksum, true);
  }
  // If the peer has left and the next frame lacks an input, the match ends here without waiting
  // for Service.
  SettleEnd();
}

void Session::Leave() {
  // A match that ended for another reason, such as lost sync, still sends its goodbye. End below
  // then changes nothing, and the first cause stays.
  if (link_->connected() && end_ != SessionEnd::Left) {
    wire::Bye(out_);
    Flush();
    link_->Close();
  }
  End(SessionEnd::Left, "this side left");
}

bool Session::LingerOnce(std::optional<std::chrono::milliseconds> limit) {
  MD_ASSERT(end_ != SessionEnd::None, "a session lingers once it has ended");
  // The limit counts from the end of the session, not from the first call.
  if (!link_->connected() || Clock::now() - endedAt_ >= limit.value_or(settings_.lingerLimit)) return false;
  Service();
  return link_->connected();
}

// Blocks the calling thread until LingerOnce returns false; a frame loop that must keep drawing
// calls LingerOnce itself.
void Session::Linger(std::optional<std::chrono::milliseconds> limit) {
  while (LingerOnce(limit)) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

void Session::Flush() {
  if (out_.empty()) return;
  link_->Send(out_);
  // Clearing keeps the reserved memory for the next packet. The messages are gone even if Send
  // dropped them for want of a connection.
  out_.clear();
}

void Session::End(SessionEnd end, std::string message) {
  // The first cause stands; later calls, such as one for the link closing after a refusal, change
  // nothing.
  if (end_ != SessionEnd::None) return;
  end_ = end;
  endedAt_ = Clock::now();
  endMessage_ = std::move(message);
  state_ = SessionState::Ended;
  Log::Info("network: {}", endMessage_);
}

void Session::EndAfterInputs(SessionEnd end, std::string message) {
  // A goodbye is usually followed by the link closing; the first reason is kept, so the player
  // reads "left" and not "gone".
  if (peerEnd_ != SessionEnd::None) return;
  peerEnd_ = end;
  peerEndMessage_ = std::move(message);
  SettleEnd();
}

void Session::SettleEnd() {
  // Frames whose inputs both sides sent still run first, so a checksum the other side sent before it went
  // is still compared.
  if (peerEnd_ != SessionEnd::None && !Ready()) End(peerEnd_, peerEndMessage_);
}

}  // namespace eng::net
