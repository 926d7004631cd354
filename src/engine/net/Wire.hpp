#pragma once
// The session's messages as bytes: each message is a kind byte and its fields, little-endian, and a packet
// holds one or more messages back to back. Encode appends to a caller's buffer (no heap call once it has
// room); Decode reads one message and never reads past the packet, whatever the peer sent.
// docs/network.md lists every message with its fields and sizes.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace eng::net {

inline constexpr std::uint32_t kMagic = 0x534C444Du;  // "MDLS" on the wire
inline constexpr std::size_t kMaxInputBytes = 255;    // one input's bytes; the length is one byte
inline constexpr std::size_t kMaxBuildBytes = 255;
// What a side says of itself in its hello (its profile picture, say: the game's bytes); the length is one byte.
inline constexpr std::size_t kMaxProfileBytes = 255;
inline constexpr std::size_t kMaxMatchBytes = 4096;  // the host's match settings

// Who paused, carried with a side's input for the frame it applies to.
enum class Mark : std::uint8_t { None = 0, Paused = 1, Resumed = 2 };

enum class Kind : std::uint8_t {
  Hello = 1,     // both sides, first thing: magic, protocol, build, the side's profile
  Welcome = 2,   // host to guest once the hellos agree: initial delay, match settings
  Input = 3,     // a side's input for one frame
  Delay = 4,     // host: the delay from a frame on
  Checksum = 5,  // a side's checksum of its state after a frame
  Ping = 6,      // a stamp of the sender's clock
  Pong = 7,      // the stamp of a ping, sent straight back
  Bye = 8,       // a clean leave
};

// One decoded message; the spans point into the packet it was read from.
struct Message {
  Kind kind = Kind::Bye;
  std::uint32_t magic = 0;
  std::uint16_t protocol = 0;
  std::span<const std::uint8_t> bytes;    // Hello: the build; Welcome: match settings; Input: the input
  std::span<const std::uint8_t> profile;  // Hello: the sender's profile
  std::uint32_t frame = 0;                // Input, Delay (the first frame it applies to), Checksum
  std::uint8_t delay = 0;                 // Welcome, Delay
  Mark mark = Mark::None;                 // Input
  std::uint64_t checksum = 0;             // Checksum
  std::uint32_t stamp = 0;                // Ping, Pong
};

namespace wire {

void Hello(std::vector<std::uint8_t>& out, std::uint16_t protocol, std::string_view build,
           std::span<const std::uint8_t> profile);
void Welcome(std::vector<std::uint8_t>& out, std::uint8_t delay, std::span<const std::uint8_t> match);
void Input(std::vector<std::uint8_t>& out, std::uint32_t frame, Mark mark, std::span<const std::uint8_t> input);
void Delay(std::vector<std::uint8_t>& out, std::uint32_t fromFrame, std::uint8_t delay);
void Checksum(std::vector<std::uint8_t>& out, std::uint32_t frame, std::uint64_t checksum);
void Ping(std::vector<std::uint8_t>& out, std::uint32_t stamp);
void Pong(std::vector<std::uint8_t>& out, std::uint32_t stamp);
void Bye(std::vector<std::uint8_t>& out);

// Reads the message at the front of `packet` into `message` and moves `packet` past it. False, with
// `packet` left as it was, when the front is not a whole message this protocol knows (an unknown kind, a
// field cut short, a mark out of range). A Hello takes the rest of its packet: one from another protocol
// is read as far as its protocol number, so the versions can still be compared.
bool Decode(std::span<const std::uint8_t>& packet, Message& message);

}  // namespace wire

}  // namespace eng::net
