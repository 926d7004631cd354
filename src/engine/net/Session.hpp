#pragma once
// A lockstep match between two programs over the network: the host waits on a port, the guest joins it,
// the two agree on the protocol and the build, the host hands over its match settings, and from then on
// each frame runs on both sides with both sides' inputs for it. The session knows inputs and frames, never
// what they mean: inputs, match settings and checksums are the game's bytes and numbers.
//
// The frame loop calls Service() every pass (frame run or not): it takes what arrived, answers, notices
// silence and sends what is due; nothing blocks. Each frame the game fills the open input slots (Submit),
// runs frame() once Ready() with Inputs(), and Advance()s, handing in a checksum on every 75th frame. A
// frame whose remote input is late is not run: the game waits (Ready() stays false) instead of guessing.
// After such a wait, a paced loop counts the next frame's time from the frame that waited: keeping its old
// schedule would wait again every frame, and catching up would run into the next wait (bench_net shows it).
// The input delay follows the round trip, decided by the host and applied on the same frame on both sides
// (see Lockstep). Pausing travels as a mark with a side's input, so both sides see who paused on the same
// frame. docs/network.md describes the protocol.
//
// Nothing here throws; a peer that breaks the protocol ends the session with a message, never a crash.

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/net/Link.hpp"
#include "engine/net/Lockstep.hpp"
#include "engine/net/RoundTrip.hpp"
#include "engine/net/Wire.hpp"

namespace eng::net {

// The version of the messages in Wire.hpp; a change to any of them changes it.
inline constexpr std::uint16_t kProtocolVersion = 2;

struct SessionSettings {
  std::uint16_t protocol = kProtocolVersion;
  // The exact program (its version, commit and a hash of its file, say): lockstep needs the same one on both
  // sides. At most kMaxBuildBytes.
  std::string build;
  // What this side shows of itself to the other (the game's bytes: its profile picture), at most
  // kMaxProfileBytes. The session carries it and never looks inside.
  std::vector<std::uint8_t> profile;
  // The host's match settings (seed and rules: the game's bytes, at most kMaxMatchBytes),
  // handed to the guest in the handshake. The guest's are not used.
  std::vector<std::uint8_t> match;
  double framesPerSecond = 75;
  // Frames between two checksums.
  std::uint32_t checksumEvery = 75;
  // A peer heard nothing from for this long is gone.
  std::chrono::milliseconds silenceLimit{5000};
  std::chrono::milliseconds pingEvery{200};
  // How long a guest waits for the host to answer.
  std::chrono::milliseconds joinLimit{10000};
  // How long an ended session keeps its link, at most, for what it sent last to get through (Linger): ENet
  // backs off between resends, so on a link that loses much this takes seconds.
  std::chrono::milliseconds lingerLimit{5000};
};

enum class SessionState {
  Waiting,    // host: no guest yet
  Joining,    // guest: the host has not answered yet
  Handshake,  // connected; the hellos and the match settings are on their way
  Running,    // frames run
  Ended,      // see end()
};

enum class SessionEnd {
  None,
  Refused,    // the protocol or the build differ (the message names which, with both values)
  Left,       // the other side left, or this one did (Leave)
  Gone,       // nothing heard from the other side for silenceLimit, or the link broke
  OutOfSync,  // the checksums of a frame differ (outOfSyncFrame())
  Failed,     // the port, the address or the other side's messages were wrong (the message says how)
};

class Session {
 public:
  // Null with the reason in `error` when the port cannot be had or the name does not resolve.
  static std::unique_ptr<Session> Host(std::uint16_t port, SessionSettings settings, std::string& error);
  static std::unique_ptr<Session> Join(std::string_view host, std::uint16_t port, SessionSettings settings,
                                       std::string& error);
  // "HOST:PORT" (a name or an IPv4 address, a port from 1 to 65535); false with the reason otherwise.
  static bool ParseAddress(std::string_view text, std::string& host, std::uint16_t& port, std::string& error);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Takes what has arrived and sends what is due, without waiting. Every pass of the frame loop.
  void Service();

  SessionState state() const { return state_; }
  bool running() const { return state_ == SessionState::Running; }
  int localSide() const { return side_; }
  // The port this side's socket is bound to (the host's is the one to give the guest).
  std::uint16_t port() const { return link_->port(); }
  // The host's match settings, on both sides, from Running on.
  std::span<const std::uint8_t> match() const { return match_; }
  // A side's profile as its hello carried it (this side's own from the settings), from Running on.
  std::span<const std::uint8_t> profile(int side) const { return side == side_ ? settings_.profile : peerProfile_; }

  // The lockstep, while running (see Lockstep): the next frame to run, the delay in force, the local slots
  // to fill before it runs.
  std::uint32_t frame() const;
  int delay() const;
  int openSlots() const;
  // Fills the next local slot with the game's input bytes (at most kMaxInputBytes) and its pause mark; only
  // while openSlots() > 0. A frame whose delay grew has several open slots, one whose delay shrank none:
  // the game fills each (a repeated state, or its events once and empty inputs after) and, with no slot
  // open, keeps this frame's events for the next.
  void Submit(std::span<const std::uint8_t> input, Mark mark = Mark::None);
  bool Ready() const;
  // frame()'s inputs, the host's first; only when Ready().
  FrameInputs Inputs() const;
  // Whether the frame about to be advanced past takes a checksum (every checksumEvery-th frame).
  bool checksumDue() const;
  // frame() has run with Inputs(): hands in the checksum of the state after it when checksumDue().
  void Advance(std::optional<std::uint64_t> checksum = std::nullopt);
  // Whether a side's last mark was Paused.
  bool paused(int side) const { return paused_[static_cast<std::size_t>(side)]; }

  // For a corner display: the smoothed round trip in milliseconds (0 until measured).
  double roundTripMs() const { return roundTrip_.smoothed(); }

  SessionEnd end() const { return end_; }
  // Says what ended the session, for the player.
  const std::string& endMessage() const { return endMessage_; }
  std::optional<std::uint32_t> outOfSyncFrame() const { return outOfSyncFrame_; }
  // Leaves cleanly: the other side hears "left". Linger after it for the goodbye to go out; destroying the
  // session at once still tells the other side, though without a resend if that datagram is lost.
  void Leave();
  // After an end (a refusal, Leave), what this side sent last (its hello, its goodbye) may still be on its
  // way, and ENet resends only while the link lives. LingerOnce services once and says whether to go on: the
  // link is up and the end less than `limit` ago; a frame loop calls it until false. Linger waits so until
  // done.
  bool LingerOnce(std::optional<std::chrono::milliseconds> limit = std::nullopt);
  void Linger(std::optional<std::chrono::milliseconds> limit = std::nullopt);

  // Called with every frame's inputs as it is advanced past, in frame order: with match() and the frame's
  // number, all a recording of both sides needs.
  using InputsListener = std::function<void(const FrameInputs&)>;
  void SetRecorder(InputsListener listener) { recorder_ = std::move(listener); }

  LinkTraffic traffic() const { return link_->traffic(); }

 private:
  using Clock = std::chrono::steady_clock;
  struct Sum {
    bool has = false;
    std::uint32_t frame = 0;
    std::uint64_t value = 0;
  };

  Session(std::unique_ptr<Link> link, int side, SessionSettings settings);
  void Handle(const Message& message);
  void HandleHello(const Message& message);
  void HandleChecksum(std::uint32_t frame, std::uint64_t value, bool local);
  void MaybeWelcome();
  void DecideDelay();
  void Flush();
  void End(SessionEnd end, std::string message);
  // The other side is done (left or gone): reported once the frames whose inputs it sent have run.
  void EndAfterInputs(SessionEnd end, std::string message);
  void SettleEnd();
  std::uint32_t Stamp() const;
  std::string_view PeerName() const;

  std::unique_ptr<Link> link_;
  int side_;
  SessionSettings settings_;
  std::string joinedAddress_;  // guest: HOST:PORT, for messages
  SessionState state_;
  std::optional<Lockstep> lockstep_;
  std::vector<std::uint8_t> out_;  // messages queued for the next packet
  std::vector<std::uint8_t> match_;
  std::vector<std::uint8_t> peerProfile_;
  RoundTrip roundTrip_;
  Clock::time_point started_;
  Clock::time_point lastHeard_;
  Clock::time_point lastPing_;
  Clock::time_point endedAt_;
  bool helloAgreed_ = false;
  // Host: the frame the last delay change applied from, and how long the round trip has asked for less.
  std::uint32_t lastDelayChange_ = 0;
  int framesAskingLess_ = 0;
  std::array<Sum, 4> localSums_{};
  std::array<Sum, 4> remoteSums_{};
  std::array<bool, 2> paused_{};
  SessionEnd end_ = SessionEnd::None;
  std::string endMessage_;
  std::optional<std::uint32_t> outOfSyncFrame_;
  SessionEnd peerEnd_ = SessionEnd::None;
  std::string peerEndMessage_;
  InputsListener recorder_;
};

}  // namespace eng::net
