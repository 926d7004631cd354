/*
 * Sets up a network session from a lobby panel. Host and Join create the session, and Update
 * drives it each frame while also editing the typed address. A session that starts running moves
 * to a shared slot, where TakeStarted picks it up; one that ends or is cancelled moves to
 * `lingering_` until its last data is through. A session is therefore owned by one of three places
 * at a time, and moving it on is what stops the panel from servicing it.
 */
#include "game/ui/Main_Net.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <random>

#include "engine/core/Log.hpp"
#include "engine/input/Input.hpp"
#include "engine/net/Addresses.hpp"
#include "engine/ui/Text.hpp"
#include "game/shell/GameSettings.hpp"
#include "game/versus/NetMatch.hpp"

namespace mergeduel {

namespace {
// The slot is static, not a member, so a started session outlives the panel that made it.
std::unique_ptr<eng::net::Session>& Started() {
  static std::unique_ptr<eng::net::Session> started;
  return started;
}

// What an address can hold: names, IPv4 numbers and the port.
bool AddressChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == ':' || c == '-';
}
}  // namespace

std::function<std::string()>& Main_Net::BuildIdSource() {
  static std::function<std::string()> source;
  return source;
}

const std::string& Main_Net::BuildId() {
  // Evaluated once, on the first call: the source has to be set before then, and setting it later
  // changes nothing. With no source the id is empty.
  static const std::string id = BuildIdSource() ? BuildIdSource()() : std::string();
  return id;
}

// Moving out empties the slot, so a second call returns null until another session has started.
std::unique_ptr<eng::net::Session> Main_Net::TakeStarted() { return std::move(Started()); }

void Main_Net::OnEnable() {
  if (auto* in = eng::InputSystem::TryGet()) in->StartTextInput();
  Show("");
}

void Main_Net::OnDisable() {
  if (auto* in = eng::InputSystem::TryGet()) in->StopTextInput();
  // Only a session still being set up is dropped; one that has started is already in the shared
  // slot and is not touched.
  session_.reset();  // closing the panel cancels
}

void Main_Net::Show(const std::string& status) {
  if (StatusText) StatusText->text = status;
}

void Main_Net::Host() {
  NetMatch m;
  // The host alone picks the seed and the rules and sends them as the match data; Join fills in
  // only build and profile.
  m.seed = std::random_device{}();
  m.rules = GameSettings::Rules();
  eng::net::SessionSettings settings;
  settings.build = BuildId();
  settings.profile = NetPicture::Stored().Encode();
  settings.match = m.Encode();
  std::string error;
  session_ = eng::net::Session::Host(kPort, settings, error);
  // Port 0 lets the system choose a free port, which is why the texts below read session_->port()
  // instead of kPort.
  if (!session_) session_ = eng::net::Session::Host(0, settings, error);
  if (!session_) {
    Show(error);
    return;
  }
  const auto addresses = eng::net::LocalAddresses();
  eng::Log::Info("network: hosting on port {}", session_->port());
  // Written as the Join field takes it, HOST:PORT, so the friend types what they read.
  std::string where;
  // Two addresses A and B on port 7000 read "A:7000 or B:7000".
  for (const std::string& a : addresses)
    where += fmt::format("{}{}:{}", where.empty() ? "" : " or ", a, session_->port());
  if (where.empty()) where = fmt::format("this machine's address, port {}", session_->port());
  Show(fmt::format("Give your friend\n{}\nWaiting...", where));
}

void Main_Net::Join() {
  std::string host, error;
  std::uint16_t port = 0;
  if (!eng::net::Session::ParseAddress(address, host, port, error)) {
    Show(error);
    return;
  }
  eng::net::SessionSettings settings;
  settings.build = BuildId();
  settings.profile = NetPicture::Stored().Encode();
  session_ = eng::net::Session::Join(host, port, settings, error);
  if (!session_) {
    Show(error);
    return;
  }
  Show(fmt::format("Joining {}...", address));
}

void Main_Net::Cancel() {
  if (session_) {
    session_->Leave();
    // The session is kept after Leave instead of being destroyed at once, so that Update can let
    // its last message go out.
    lingering_ = std::move(session_);
  }
  Show("");
}

void Main_Net::Update() {
  if (const auto* in = eng::InputSystem::TryGet()) {
    bool changed = false;
    for (const char c : in->typedText()) {
      // Other characters are dropped without notice, as is typing beyond 64 characters.
      if (AddressChar(c) && address.size() < 64) {
        address += c;
        changed = true;
      }
    }
    if (in->GetKeyDown(SDLK_BACKSPACE) && !address.empty()) {
      address.pop_back();
      changed = true;
    }
    // The empty label counts as a change too, so the cursor bar shows before anything has been
    // typed.
    if (changed || (AddressText && AddressText->text.empty())) {
      if (AddressText) AddressText->text = address + "|";
    }
  }
  // A session that ended keeps its link a moment, frame by frame: a refusal can come before the other side
  // has read this side's hello, and both screens should name what differs.
  if (lingering_ && !lingering_->LingerOnce()) lingering_.reset();
  if (!session_) return;
  // The handshake advances only through this call, so the panel has to keep updating while it
  // waits.
  session_->Service();
  if (session_->state() == eng::net::SessionState::Ended) {
    Show(session_->endMessage());
    lingering_ = std::move(session_);
  } else if (session_->running()) {
    Show("Starting...");
    // From here the session belongs to the shared slot, and closing the panel no longer cancels
    // it.
    Started() = std::move(session_);
  }
}

}  // namespace mergeduel
