#include "app/NetDuel.hpp"

#include <fmt/format.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "app/Options.hpp"
#include "engine/core/Assert.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Random.hpp"
#include "engine/core/Trace.hpp"
#include "engine/net/BuildId.hpp"
#include "engine/ui/Text.hpp"
#include "game/art/CharacterArt.hpp"
#include "game/match/LogicManager.hpp"
#include "game/match/PlayAreaInput.hpp"
#include "game/scenes/SceneKit.hpp"
#include "game/shell/DataManager.hpp"
#include "game/shell/GameSettings.hpp"
#include "game/ui/Popup.hpp"

namespace mergeduel {

namespace {

constexpr const char* kDuelScene = "FriendBattleGameScene";
constexpr const char* kRecordingHeader = "mergeduel-net 2";
// A match of an hour at 75 frames a second fits without the log growing.
constexpr std::size_t kLogFrames = std::size_t{75} * 60 * 60;

const char* BoardName(int side) { return side == eng::net::kHostSide ? "left" : "right"; }

std::string Hex(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return "-";
  std::string out;
  for (const std::uint8_t b : bytes) out += fmt::format("{:02x}", b);
  return out;
}

bool FromHex(const std::string& text, std::vector<std::uint8_t>& out) {
  out.clear();
  if (text == "-") return true;
  if (text.size() % 2 != 0) return false;
  for (std::size_t i = 0; i < text.size(); i += 2) {
    unsigned value = 0;
    if (std::sscanf(text.c_str() + i, "%2x", &value) != 1) return false;
    out.push_back(static_cast<std::uint8_t>(value));
  }
  return true;
}

}  // namespace

// What the Hello carries: the build, or what a test puts in its place to see a refusal.
std::string NetDuel::BuildId() {
  if (const char* fake = std::getenv("MERGEDUEL_NET_FAKE_BUILD"); fake && *fake) return fake;
  return eng::net::ProgramBuildId(VersionLine());
}

std::unique_ptr<NetDuel> NetDuel::Connect(const AppOptions& options, std::string& error) {
  std::unique_ptr<NetDuel> duel(new NetDuel());
  eng::net::SessionSettings settings;
  settings.build = BuildId();
  settings.profile = NetPicture::Stored().Encode();
  if (options.hostPort) {
    NetMatch& m = duel->match_;
    m.seed = options.seed ? *options.seed : std::random_device{}();
    m.rules = GameSettings::Rules();
    settings.match = m.Encode();
    duel->session_ = eng::net::Session::Host(*options.hostPort, settings, error);
    if (!duel->session_) return nullptr;
    // The port to give a friend, on a line of its own (a test reads it when it asked for any free port).
    std::printf("mergeduel: hosting on port %u\n", static_cast<unsigned>(duel->session_->port()));
    std::fflush(stdout);
  } else {
    std::string host;
    std::uint16_t port = 0;
    if (!eng::net::Session::ParseAddress(*options.join, host, port, error)) return nullptr;
    duel->session_ = eng::net::Session::Join(host, port, settings, error);
    if (!duel->session_) return nullptr;
  }
  eng::net::Session& s = *duel->session_;
  while (s.state() != eng::net::SessionState::Running && s.state() != eng::net::SessionState::Ended) {
    s.Service();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (s.state() == eng::net::SessionState::Ended) {
    // A refusal can come before the other side has read this side's hello: it stays a moment for that.
    s.Linger();
    error = "network: " + s.endMessage();
    return nullptr;
  }
  return Adopt(std::move(duel->session_), error);
}

std::unique_ptr<NetDuel> NetDuel::Adopt(std::unique_ptr<eng::net::Session> session, std::string& error) {
  std::unique_ptr<NetDuel> duel(new NetDuel());
  duel->session_ = std::move(session);
  eng::net::Session& s = *duel->session_;
  std::string why;
  const auto match = NetMatch::Decode(s.match(), why);
  if (!match) {
    error = "network: the host's match settings cannot be read: " + why;
    return nullptr;
  }
  duel->match_ = *match;
  for (int side = 0; side < 2; ++side) {
    // Only shown: a picture that cannot be read is the plain first one, on both machines alike.
    const auto picture = NetPicture::Decode(s.profile(side), why);
    if (!picture)
      eng::Log::Warn("network: the {} board's picture cannot be read ({}); it shows the first", BoardName(side), why);
    duel->pictures_[static_cast<std::size_t>(side)] = picture.value_or(NetPicture{});
  }
  duel->local_ = s.localSide();
  duel->initialDelay_ = s.delay();
  if (const char* skew = std::getenv("MERGEDUEL_NET_SKEW_CHECKSUM"); skew && std::string_view(skew) == "1") {
    duel->skew_ = 1;
  }
  duel->log_.reserve(kLogFrames);
  duel->session_->SetRecorder([d = duel.get()](const eng::net::FrameInputs& in) {
    auto& entry = d->log_.emplace_back();
    for (std::size_t side = 0; side < 2; ++side) {
      const auto bytes = in.sides[side].bytes;
      const std::size_t n = std::min(bytes.size(), SideInput::kMaxBytes);
      entry[side][0] = static_cast<std::uint8_t>(n);
      std::copy_n(bytes.begin(), n, entry[side].begin() + 1);
    }
  });
  return duel;
}

std::unique_ptr<NetDuel> NetDuel::OpenReplay(const std::filesystem::path& file, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = fmt::format("--replay-net: cannot read {}", file.string());
    return nullptr;
  }
  std::unique_ptr<NetDuel> duel(new NetDuel());
  std::string line;
  int lineNo = 0;
  const auto fail = [&](const std::string& why) {
    error = fmt::format("--replay-net: {} line {}: {}", file.string(), lineNo, why);
    return nullptr;
  };
  ++lineNo;
  if (!std::getline(in, line) || line != kRecordingHeader) {
    return fail(fmt::format("not a network recording (the first line is not \"{}\")", kRecordingHeader));
  }
  bool haveMatch = false;
  bool havePictures = false;
  std::vector<std::uint8_t> bytes;
  while (std::getline(in, line)) {
    ++lineNo;
    if (line.empty()) continue;
    std::istringstream words(line);
    std::string word, a, b;
    words >> word;
    if (word == "match") {
      words >> a;
      std::string why;
      if (!FromHex(a, bytes)) return fail("the match settings are not hexadecimal");
      const auto m = NetMatch::Decode(bytes, why);
      if (!m) return fail(why);
      duel->match_ = *m;
      haveMatch = true;
    } else if (word == "pictures") {
      words >> a >> b;
      for (std::size_t side = 0; side < 2; ++side) {
        std::string why;
        if (!FromHex(side == 0 ? a : b, bytes)) return fail("a picture is not hexadecimal");
        const auto picture = NetPicture::Decode(bytes, why);
        if (!picture) return fail(why);
        duel->pictures_[side] = *picture;
      }
      havePictures = true;
    } else if (word == "delay") {
      if (!(words >> duel->initialDelay_)) return fail("no delay");
    } else {
      if (!(words >> a >> b)) return fail("a frame needs the host's and the guest's input");
      FrameBytes frame;
      if (!FromHex(a, frame[0]) || !FromHex(b, frame[1])) return fail("an input is not hexadecimal");
      for (const auto& side : frame) {
        std::string why;
        if (!side.empty() && !SideInput::Decode(side, why)) return fail(why);
      }
      if (word != std::to_string(duel->replayInputs_.size())) return fail("the frames are not in order");
      duel->replayInputs_.push_back(std::move(frame));
    }
  }
  if (!haveMatch) return fail("no match line");
  if (!havePictures) return fail("no pictures line");
  return duel;
}

NetDuel::~NetDuel() {
  GameSettings::OverrideRules(std::nullopt);
  if (auto* hands = PlayAreaInput::Instance()) hands->exchange = {};
}

void NetDuel::StartMatch(eng::Engine& engine, bool window) {
  window_ = window;
  GameSettings::OverrideRules(match_.rules);
  // Everything drawn from here on is drawn alike on both machines.
  eng::Random::Generator().Seed(match_.seed);
  engine.LoadSceneNow(kDuelScene);
  const auto& [left, right] = pictures_;
  if (eng::Trace::enabled()) {
    eng::Trace::Emit("netstart", eng::JsonFields()
                                     .Add("delay", initialDelay_)
                                     .Add("left", PictureKey(left.character, left.variant))
                                     .Add("right", PictureKey(right.character, right.variant)));
  }
  if (DataManager* data = DataManager::Instance()) {
    // The left board is the host's on both screens and the right one the guest's, each with its player's
    // picture (for this scene only, never saved).
    data->ProfileImageName = left.character;
    data->ProfileImageNb = left.variant;
    data->OpponentImage = std::pair{right.character, right.variant};
  }
  auto* hands = PlayAreaInput::Instance();
  MD_ASSERT(hands, "the duel's scene has hands");
  hands->onlySide = session_ ? std::optional<bool>(local_ == eng::net::kHostSide) : std::nullopt;
  hands->exchange = [this](std::array<std::optional<SideInput>, 2>& frame) { Exchange(frame); };
  if (session_) {
    if (eng::Scene* scene = engine.scene()) {
      eng::GameObject* canvas = kit::Canvas(*scene, "NetCanvas", 4500);
      // The top left corner, under the pause button and beside the clash timer.
      corner_ = kit::Label(*scene, canvas, "NetCorner", {0.0f, 1.0f}, {34, -170}, {290, 135}, "", 30,
                           kit::kCream.WithAlpha(0.85f), false);
      corner_->alignment = eng::TextAnchor::MiddleLeft;
      corner_->raycastTarget = false;
      // Between the boards and the Lobby button, clear of the result banners.
      banner_ = kit::Label(*scene, canvas, "NetBanner", {0.5f, 0.5f}, {0, -660}, {1000, 150}, "", 80, kit::kDanger);
      banner_->raycastTarget = false;
    }
  }
}

SideInput NetDuel::Read(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return {};  // the first frames of a match carry nothing
  std::string why;
  const auto in = SideInput::Decode(bytes, why);
  if (!in) eng::Log::Warn("network: an input that cannot be read ({}) counts as none", why);
  return in.value_or(SideInput{});
}

void NetDuel::Submit(const SideInput& input) {
  const std::size_t n = input.EncodeInto(buffer_);
  session_->Submit({buffer_.data(), n});
}

void NetDuel::Exchange(std::array<std::optional<SideInput>, 2>& frame) {
  exchanged_ = true;
  if (!replayInputs_.empty() || !session_) {
    const std::size_t at = std::min(replayAt_, replayInputs_.size() - 1);
    for (std::size_t side = 0; side < 2; ++side) frame[side] = Read(replayInputs_[at][side]);
    return;
  }
  const auto local = static_cast<std::size_t>(local_);
  const std::size_t other = 1 - local;
  if (!session_->running()) {
    // The session is over and the match plays on here: the other board does nothing more.
    frame[other] = SideInput{};
    return;
  }
  SideInput mine = frame[local].value_or(SideInput{});
  if (carry_) {
    // What the frame without a slot asked goes out now.
    mine.AddEvents(*carry_);
    carry_.reset();
  }
  const int open = session_->openSlots();
  if (open == 0) carry_ = mine;
  for (int i = 0; i < open; ++i) {
    if (i == 0) {
      Submit(mine);
    } else {
      // The delay grew: the extra frames hold the aim alone, so nothing is done twice.
      SideInput aim;
      aim.aimX = mine.aimX;
      Submit(aim);
    }
  }
  const eng::net::FrameInputs in = session_->Inputs();
  for (std::size_t side = 0; side < 2; ++side) frame[side] = Read(in.sides[side].bytes);
}

bool NetDuel::Ready() const {
  if (!session_) return replayAt_ < replayInputs_.size();
  return !session_->running() || session_->Ready();
}

void NetDuel::AfterFrame() {
  if (!session_) {
    ++replayAt_;
    exchanged_ = false;
    if (replayAt_ >= replayInputs_.size()) finished_ = true;
    return;
  }
  if (!PlayAreaInput::Instance()) {
    // The duel's scene is gone (back to the lobby), and its labels with it: the match is over for this side.
    corner_ = nullptr;
    banner_ = nullptr;
    if (session_->running()) {
      Leave();
      endHandled_ = true;
    }
  }
  if (session_->running()) {
    if (!exchanged_) {
      // The frame ran without the hands (the scene was changing): its slots still need filling.
      for (int i = session_->openSlots(); i > 0; --i) Submit(SideInput{});
    }
    std::optional<std::uint64_t> sum;
    if (session_->checksumDue()) sum = MatchChecksum() + skew_;
    session_->Advance(sum);
  }
  exchanged_ = false;
  ShowCorner();
}

void NetDuel::Service() {
  if (!session_) return;
  session_->Service();
  if (session_->state() == eng::net::SessionState::Ended && !endHandled_) EndOfSession();
}

void NetDuel::EndOfSession() {
  endHandled_ = true;
  using eng::net::SessionEnd;
  const SessionEnd end = session_->end();
  const int other = 1 - local_;
  const std::uint32_t frame = session_->frame();
  LogicManager* lm = LogicManager::Instance();
  if (end == SessionEnd::Left || end == SessionEnd::Gone) {
    // The one who stayed wins a match still being played.
    const bool playing = lm && !lm->IsEndGame;
    if (eng::Trace::enabled()) {
      eng::JsonFields f;
      f.Add("reason", end == SessionEnd::Left ? "left" : "gone").Add("frame", static_cast<std::int64_t>(frame));
      if (playing) f.Add("winner", BoardName(local_));
      eng::Trace::Emit("netend", f);
    }
    std::fprintf(stderr, "mergeduel: network: %s%s\n", session_->endMessage().c_str(),
                 playing ? fmt::format("; the {} board wins", BoardName(local_)).c_str() : "");
    if (playing) lm->GameOver(other == eng::net::kHostSide);
    if (banner_) banner_->text = end == SessionEnd::Left ? "Your friend left" : "Connection lost";
    if (!window_) finished_ = true;
    return;
  }
  // Out of sync, or the other side's messages were broken: the match cannot go on.
  const bool outOfSync = end == SessionEnd::OutOfSync;
  if (eng::Trace::enabled()) {
    eng::JsonFields f;
    f.Add("reason", outOfSync ? "outofsync" : "failed")
        .Add("frame", static_cast<std::int64_t>(session_->outOfSyncFrame().value_or(frame)));
    eng::Trace::Emit("netend", f);
  }
  if (lm) {
    lm->IsEndGame = true;  // nothing moves on in a match the two machines no longer agree on
  }
  std::string written;
  if (outOfSync) {
    std::filesystem::path file = trace ? std::filesystem::path(trace->string() + ".inputs")
                                       : std::filesystem::path("mergeduel-out-of-sync.inputs");
    written = WriteInputs(file) ? fmt::format("; both sides' inputs are in {}", file.string())
                                : fmt::format("; could not write {}", file.string());
  }
  const std::string what = outOfSync
                               ? fmt::format("Out of sync at frame {}", session_->outOfSyncFrame().value_or(frame))
                               : session_->endMessage();
  std::fprintf(stderr, "mergeduel: network: %s%s\n", what.c_str(), written.c_str());
  if (banner_) banner_->text = outOfSync ? "Out of sync" : "Connection broken";
  status_ = 1;
  if (!window_) finished_ = true;
}

void NetDuel::ShowCorner() {
  if (!corner_ || !session_) return;
  const int rtt = static_cast<int>(std::lround(session_->roundTripMs()));
  const int delay = session_->running() ? session_->delay() : shownDelay_;
  // Who stopped the match, when one of them did: the one whose dialog or shop is open.
  int pauser = -1;
  if (const LogicManager* lm = LogicManager::Instance(); lm && lm->IsPause && !lm->IsEndGame) {
    const Popup* popup = Popup::Instance();
    const eng::GameObject* shop = popup ? popup->FindObject("Main_Shop") : nullptr;
    const bool byLeft = shop && shop->activeInHierarchy() ? lm->shopSide : lm->pausedBy;
    pauser = byLeft ? eng::net::kHostSide : eng::net::kGuestSide;
  }
  if (rtt == shownRoundTrip_ && delay == shownDelay_ && pauser == shownPauser_) return;
  shownRoundTrip_ = rtt;
  shownDelay_ = delay;
  shownPauser_ = pauser;
  corner_->text = fmt::format("round trip {} ms\ndelay {} frames{}", rtt, delay,
                              pauser < 0         ? ""
                              : pauser == local_ ? "\nyou paused"
                                                 : "\nyour friend paused");
}

void NetDuel::Leave() {
  if (!session_ || session_->state() == eng::net::SessionState::Ended) return;
  session_->Leave();
  // In a window not for long: the other side hears that this one left even without the goodbye, from its
  // silence. A headless side that stops at its last frame waits until its last inputs are through, since the
  // other side runs to that frame too and would otherwise run out of inputs just before it.
  session_->Linger(window_ ? std::optional(std::chrono::milliseconds(500)) : std::nullopt);
}

bool NetDuel::WriteInputs(const std::filesystem::path& file) const {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out << kRecordingHeader << "\n";
  out << "match " << Hex(match_.Encode()) << "\n";
  out << "pictures " << Hex(pictures_[0].Encode()) << ' ' << Hex(pictures_[1].Encode()) << "\n";
  out << "delay " << initialDelay_ << "\n";
  for (std::size_t f = 0; f < log_.size(); ++f) {
    out << f;
    for (const auto& side : log_[f]) {
      out << ' ' << Hex(std::span<const std::uint8_t>(side.data() + 1, side[0]));
    }
    out << '\n';
  }
  out.flush();
  return static_cast<bool>(out);
}

}  // namespace mergeduel
