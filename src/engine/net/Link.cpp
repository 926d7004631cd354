/*
 * Carries packets between two machines over ENet, with one peer at a time and one reliable
 * channel. Host and Join do not wait for the other side; the connection, incoming packets and the
 * end of it come out of Poll, which must be called regularly because it also drives ENet. peer_ is
 * set by the connect event and cleared by the disconnect, and Send does nothing without it. After
 * one close the link accepts no further peer. In the browser neither Host nor Join makes a link.
 */
#include "engine/net/Link.hpp"

#ifndef __EMSCRIPTEN__
#include <enet/enet.h>
#endif

#include <fmt/format.h>

#include "engine/core/Assert.hpp"
#include "engine/net/internal/EnetMemory.hpp"

namespace eng::net {

#ifdef __EMSCRIPTEN__

namespace {
constexpr const char* kNoNetwork = "network play is not available in the browser";
}

std::unique_ptr<Link> Link::Host(std::uint16_t, std::string& error) {
  error = kNoNetwork;
  return nullptr;
}
std::unique_ptr<Link> Link::Join(std::string_view, std::uint16_t, std::string& error) {
  error = kNoNetwork;
  return nullptr;
}
Link::~Link() = default;
std::uint16_t Link::port() const { return 0; }
LinkEvent Link::Poll() { return {}; }
void Link::Send(std::span<const std::uint8_t>) {}
void Link::Close() {}
LinkTraffic Link::traffic() const { return {}; }
std::uint64_t Link::heapCalls() { return 0; }
void Link::Release() {}

#else

namespace {

bool StartEnet(std::string& error) {
  // Once a process; ENet holds nothing that needs taking down before exit.
  static const bool started = [] {
    // ENet takes its allocator only at initialisation, so the hooks go in before any host is made.
    ENetCallbacks memory{};
    memory.malloc = detail::EnetAllocate;
    memory.free = detail::EnetFree;
    return enet_initialize_with_callbacks(ENET_VERSION, &memory) == 0;
  }();
  if (!started) error = "the network library could not start";
  return started;
}

}  // namespace

std::unique_ptr<Link> Link::Host(std::uint16_t port, std::string& error) {
  if (!StartEnet(error)) return nullptr;
  ENetAddress address{};
  address.host = ENET_HOST_ANY;
  address.port = port;
  // One peer, one channel, no bandwidth limits.
  ENetHost* host = enet_host_create(&address, 1, 1, 0, 0);
  if (host == nullptr) {
    error = fmt::format("cannot wait for a player on UDP port {} (in use, or not allowed)", port);
    return nullptr;
  }
  return std::unique_ptr<Link>(new Link(host));
}

std::unique_ptr<Link> Link::Join(std::string_view hostName, std::uint16_t port, std::string& error) {
  if (!StartEnet(error)) return nullptr;
  ENetAddress address{};
  // ENet wants a terminated string, which a string_view need not be.
  const std::string name(hostName);
  if (enet_address_set_host(&address, name.c_str()) != 0) {
    error = fmt::format("cannot find the host \"{}\"", hostName);
    return nullptr;
  }
  address.port = port;
  ENetHost* host = enet_host_create(nullptr, 1, 1, 0, 0);
  if (host == nullptr) {
    error = "cannot open a UDP socket";
    return nullptr;
  }
  // The link owns the host from here, so the failed connect below needs no cleanup of its own.
  auto link = std::unique_ptr<Link>(new Link(host));
  if (enet_host_connect(host, &address, 1, 0) == nullptr) {
    error = fmt::format("cannot start joining {}:{}", hostName, port);
    return nullptr;
  }
  return link;
}

Link::~Link() {
  Release();
  if (peer_ != nullptr) {
    // Sent once, unacknowledged: the peer hears of it at once if it arrives, else its silence limit does.
    enet_peer_disconnect_now(peer_, 0);
  }
  enet_host_destroy(host_);
}

void Link::Release() {
  // The last Received event's span points into this packet, so it is valid only until the next
  // Poll or the link's end.
  if (held_ != nullptr) enet_packet_destroy(held_);
  held_ = nullptr;
}

std::uint16_t Link::port() const { return host_->address.port; }

LinkEvent Link::Poll() {
  Release();
  ENetEvent event;
  while (enet_host_service(host_, &event, 0) > 0) {
    switch (event.type) {
      case ENET_EVENT_TYPE_CONNECT:
        if (peer_ != nullptr || closedOnce_) {
          enet_peer_disconnect_now(event.peer, 0);
          continue;
        }
        peer_ = event.peer;
        return LinkEvent{LinkEvent::Type::Connected, {}};
      case ENET_EVENT_TYPE_RECEIVE:
        // ENet hands received packets over to the caller, so one from another peer must be
        // destroyed here.
        if (event.peer != peer_) {
          enet_packet_destroy(event.packet);
          continue;
        }
        held_ = event.packet;
        return LinkEvent{LinkEvent::Type::Received, std::span(held_->data, held_->dataLength)};
      case ENET_EVENT_TYPE_DISCONNECT:
        // A joining guest whose host never answered hears this too, with no peer yet.
        if (peer_ != nullptr && event.peer != peer_) continue;
        peer_ = nullptr;
        closedOnce_ = true;
        return LinkEvent{LinkEvent::Type::Closed, {}};
      case ENET_EVENT_TYPE_NONE:
        break;
    }
  }
  return {};
}

void Link::Send(std::span<const std::uint8_t> packet) {
  if (peer_ == nullptr) return;
  ENetPacket* p = enet_packet_create(packet.data(), packet.size(), ENET_PACKET_FLAG_RELIABLE);
  MD_ASSERT(p != nullptr, "ENet makes a packet unless memory runs out");
  // ENet owns the packet once it is queued; only a refused one is still ours to destroy.
  if (enet_peer_send(peer_, 0, p) != 0) enet_packet_destroy(p);
  // Sends now instead of at the next Poll.
  enet_host_flush(host_);
}

void Link::Close() {
  // Lets queued packets go out first. peer_ stays set until Poll sees the disconnect, so polling
  // must go on.
  if (peer_ != nullptr) enet_peer_disconnect_later(peer_, 0);
}

std::uint64_t Link::heapCalls() { return detail::EnetHeapCalls(); }

LinkTraffic Link::traffic() const {
  // ENet counts in 32 bits: 4 GB, some months of play at a few kilobytes a second.
  return LinkTraffic{host_->totalSentData, host_->totalReceivedData, host_->totalSentPackets,
                     host_->totalReceivedPackets};
}

#endif

}  // namespace eng::net
