#pragma once
// The program's side of a duel over the network: the session with the other machine, set up before the
// duel's scene loads, and each frame's inputs between the session and the match. The host plays the left
// board and the guest the right one on both machines, so both run the same match; the frame loop runs a
// frame only when both sides' inputs for it are in, always 1/75 s long. Also the replay of a recorded
// network match (--replay-net), which feeds the recorded inputs the same way.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/net/Session.hpp"
#include "game/match/SideInput.hpp"
#include "game/versus/NetMatch.hpp"

namespace eng {
class Engine;
class Text;
}  // namespace eng

namespace mergeduel {

struct AppOptions;

class NetDuel {
 public:
  // Hosts or joins as the options say and waits for the handshake to finish. Null, with what went wrong
  // in `error`, when the port, the address or the other side refused or never answered.
  static std::unique_ptr<NetDuel> Connect(const AppOptions& options, std::string& error);
  // A session whose handshake went through elsewhere (the lobby's panel). Null with the reason when the
  // host's match settings cannot be read.
  static std::unique_ptr<NetDuel> Adopt(std::unique_ptr<eng::net::Session> session, std::string& error);
  // The build this program says it is in a handshake.
  static std::string BuildId();
  // Reads a recording written by --record in a network match. Null with the reason when it cannot.
  static std::unique_ptr<NetDuel> OpenReplay(const std::filesystem::path& file, std::string& error);
  ~NetDuel();
  NetDuel(const NetDuel&) = delete;
  NetDuel& operator=(const NetDuel&) = delete;

  // Seeds the engine's draws with the match's seed, plays by its rules and loads the duel's scene with this
  // screen's hands on its own board.
  void StartMatch(eng::Engine& engine, bool window);

  // Every pass of the frame loop: the session's messages, and what ended it.
  void Service();
  // Whether the next frame may run: both sides' inputs are in (or the session is over and the match plays
  // on here alone, or a replay has frames left).
  bool Ready() const;
  // After each frame: the session advances, with the checksum when one is due.
  void AfterFrame();
  // The program should stop: a headless run whose session ended (the other side gone or left, out of
  // sync, a broken message), or a replay that ran out of frames.
  bool finished() const { return finished_; }
  // The exit status the end asks for: 0, or 1 when the match went out of sync or a message was broken.
  int status() const { return status_; }
  // The frames a replay holds.
  std::uint64_t replayFrames() const { return replayInputs_.size(); }

  // Says goodbye to the other side (once the trace is closed: what the session logs then is this side's).
  void Leave();
  // Writes both sides' inputs so far, as --replay-net reads them. False when the file cannot be written.
  bool WriteInputs(const std::filesystem::path& file) const;

  // Where the input log goes when the match goes out of sync: next to the trace.
  std::optional<std::filesystem::path> trace;
  std::optional<std::filesystem::path> record;

 private:
  NetDuel() = default;
  void Exchange(std::array<std::optional<SideInput>, 2>& frame);
  void Submit(const SideInput& input);
  void EndOfSession();
  void ShowCorner();
  static SideInput Read(std::span<const std::uint8_t> bytes);

  std::unique_ptr<eng::net::Session> session_;
  NetMatch match_;
  std::array<NetPicture, 2> pictures_{};  // the host's, the guest's
  int initialDelay_ = 0;
  int local_ = 0;  // 0: this side hosts and plays the left board; 1: it joined and plays the right one
  bool window_ = false;
  bool started_ = false;
  bool exchanged_ = false;
  bool endHandled_ = false;
  bool finished_ = false;
  int status_ = 0;
  std::uint64_t skew_ = 0;          // the test hook that makes this side's checksums differ
  std::optional<SideInput> carry_;  // this side's events of a frame that had no slot to go in
  std::array<std::uint8_t, SideInput::kMaxBytes> buffer_{};
  // Both sides' inputs of every frame run, in frame order: [host's bytes, guest's bytes].
  using FrameBytes = std::array<std::vector<std::uint8_t>, 2>;
  std::vector<std::array<std::array<std::uint8_t, SideInput::kMaxBytes + 1>, 2>> log_;
  std::vector<FrameBytes> replayInputs_;
  std::size_t replayAt_ = 0;
  eng::Text* corner_ = nullptr;
  eng::Text* banner_ = nullptr;
  int shownRoundTrip_ = -1;
  int shownDelay_ = -1;
  int shownPauser_ = -1;
};

}  // namespace mergeduel
