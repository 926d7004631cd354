#pragma once
// One peer over ENet (UDP): the host waits on a port for one guest, the guest joins HOST:PORT. Everything
// goes over one reliable, ordered channel. Nothing here waits: Poll takes what has arrived and sends what is
// due, so the frame loop services the link and no thread is needed. ENet resends what is lost and puts
// packets back in order.
//
// In the browser build there is no UDP: Host and Join return null with "network play is not available in
// the browser".

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

struct _ENetHost;
struct _ENetPeer;
struct _ENetPacket;

namespace eng::net {

struct LinkEvent {
  enum class Type {
    None,       // nothing more has arrived
    Connected,  // the peer is there (a host takes one; later ones are turned away)
    Received,   // a packet: `data` is valid until the next Poll
    Closed,     // the peer closed the link, or ENet gave up reaching it; nothing more comes
  };
  Type type = Type::None;
  std::span<const std::uint8_t> data;
};

// What went over the link: UDP payload bytes and datagrams (each datagram also costs its IP and UDP headers,
// 28 bytes over IPv4).
struct LinkTraffic {
  std::uint64_t bytesSent = 0;
  std::uint64_t bytesReceived = 0;
  std::uint64_t datagramsSent = 0;
  std::uint64_t datagramsReceived = 0;
};

class Link {
 public:
  // Waits for a guest on `port` on every address of this machine (0: a free port, see port()). Null with
  // the reason in `error` when the port cannot be had.
  static std::unique_ptr<Link> Host(std::uint16_t port, std::string& error);
  // Starts joining `host` (a name or an IPv4 address) on `port`; Connected follows once the host answers,
  // Closed when it never does. Null with the reason when the name does not resolve.
  static std::unique_ptr<Link> Join(std::string_view host, std::uint16_t port, std::string& error);
  ~Link();
  Link(const Link&) = delete;
  Link& operator=(const Link&) = delete;

  // The local port, as bound.
  std::uint16_t port() const;
  bool connected() const { return peer_ != nullptr; }
  // The next thing that happened, without waiting.
  LinkEvent Poll();
  // Queues `packet` on the reliable channel and sends at once. Dropped when not connected.
  void Send(std::span<const std::uint8_t> packet);
  // Closes the link once what is queued has gone out (keep polling for it to go).
  void Close();
  LinkTraffic traffic() const;
  // The heap calls ENet's memory has made in this process: blocks ENet frees are kept and handed out again,
  // so this stops growing once a session has warmed up.
  static std::uint64_t heapCalls();

 private:
  explicit Link(_ENetHost* host) : host_(host) {}
  void Release();

  // (The browser build, which has no ENet, leaves the fields unused.)
  [[maybe_unused]] _ENetHost* host_;
  _ENetPeer* peer_ = nullptr;
  [[maybe_unused]] _ENetPacket* held_ = nullptr;  // the packet the last Received points into
  [[maybe_unused]] bool closedOnce_ = false;      // the one peer has come and gone: later ones are turned away
};

}  // namespace eng::net
