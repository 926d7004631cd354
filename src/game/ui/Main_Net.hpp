#pragma once
// The lobby's panel for a duel over the network: Host waits on a port and shows this machine's addresses and
// the port to give a friend; Join takes a typed HOST:PORT. Either way, once the handshake is through the
// session waits here for the program to take it and start the duel (TakeStarted); Cancel drops it.

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Object.hpp"
#include "engine/net/Session.hpp"

namespace eng {
class Text;
}  // namespace eng

namespace mergeduel {

class Main_Net : public eng::Component {
 public:
  void Update() override;
  void OnEnable() override;
  void OnDisable() override;

  void Host();
  void Join();
  void Cancel();

  // The port a host asks for first; when it is taken, any free one.
  static constexpr std::uint16_t kPort = 7000;
  // What this program says it is in the handshake: its version and build, from the source the program
  // sets. Worked out on first use (it hashes the program's file), so a start that never hosts or joins
  // does not pay for it.
  static std::function<std::string()>& BuildIdSource();
  static const std::string& BuildId();
  // The session whose handshake went through, once: the program starts the duel with it.
  static std::unique_ptr<eng::net::Session> TakeStarted();

  std::string address;  // what the Join field holds
  eng::Text* AddressText = nullptr;
  eng::Text* StatusText = nullptr;

 private:
  void Show(const std::string& status);
  std::unique_ptr<eng::net::Session> session_;
  std::unique_ptr<eng::net::Session> lingering_;  // ended, until what it sent last is through
};

}  // namespace mergeduel
