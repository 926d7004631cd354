/*
 * Turns session messages into bytes and back. A writer appends a kind byte and then its fields, in
 * a fixed order, to the caller's vector without clearing it, so several calls build one packet.
 * Decode mirrors this: it takes the same fields in the same order through a Reader, then hands
 * back one message and the shortened packet, ready for the next call. The order and widths in a
 * writer and in its Decode case must change together, or the two sides stop understanding each
 * other.
 */
#include "engine/net/Wire.hpp"

#include "engine/core/Assert.hpp"

namespace eng::net::wire {

namespace {

void U8(std::vector<std::uint8_t>& out, std::uint8_t v) { out.push_back(v); }
// Shifting puts the low byte first whatever the machine's own byte order: 0x1234 goes out as 34
// 12.
void U16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  for (int i = 0; i < 2; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void U32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void U64(std::vector<std::uint8_t>& out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void Bytes(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

// Reads fields off the front of a packet; once a read runs short every later one fails too.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> data) : data_(data) {}
  bool ok() const { return ok_; }
  std::span<const std::uint8_t> rest() const { return data_.subspan(at_); }

  // Takes at most 8 bytes, the width of the result: 34 12 gives 0x34 | 0x12 << 8 = 0x1234. A short
  // read gives 0 and moves nothing, so a caller may read several fields in a row and check ok()
  // once.
  std::uint64_t Unsigned(int size) {
    if (!Has(static_cast<std::size_t>(size))) return 0;
    std::uint64_t v = 0;
    // Each byte is widened to 64 bits first; as a plain int, a shift of 32 or more would be
    // undefined.
    for (int i = 0; i < size; ++i) v |= std::uint64_t{data_[at_ + static_cast<std::size_t>(i)]} << (8 * i);
    at_ += static_cast<std::size_t>(size);
    return v;
  }
  // Returns a view into the packet, not a copy. A length that was itself cut short arrives as 0
  // and is still refused, because ok_ is already false.
  std::span<const std::uint8_t> Bytes(std::size_t size) {
    if (!Has(size)) return {};
    const auto bytes = data_.subspan(at_, size);
    at_ += size;
    return bytes;
  }

 private:
  bool Has(std::size_t size) {
    // at_ never passes the end, so the subtraction cannot wrap, while at_ + size could. With 10
    // bytes and at_ at 7, a read of 3 passes and a read of 4 fails.
    if (ok_ && data_.size() - at_ >= size) return true;
    ok_ = false;
    return false;
  }
  std::span<const std::uint8_t> data_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

}  // namespace

void Hello(std::vector<std::uint8_t>& out, std::uint16_t protocol, std::string_view build,
           std::span<const std::uint8_t> profile) {
  // The limit guards the cast below: a length of 256 would be written as 0, and the build's bytes
  // would then be read as the next field.
  MD_ASSERT(build.size() <= kMaxBuildBytes, "a build id fits its one-byte length");
  MD_ASSERT(profile.size() <= kMaxProfileBytes, "a profile fits its one-byte length");
  U8(out, static_cast<std::uint8_t>(Kind::Hello));
  U32(out, kMagic);
  U16(out, protocol);
  U8(out, static_cast<std::uint8_t>(build.size()));
  out.insert(out.end(), build.begin(), build.end());
  U8(out, static_cast<std::uint8_t>(profile.size()));
  Bytes(out, profile);
}

void Welcome(std::vector<std::uint8_t>& out, std::uint8_t delay, std::span<const std::uint8_t> match) {
  MD_ASSERT(match.size() <= kMaxMatchBytes, "the match settings fit their limit");
  U8(out, static_cast<std::uint8_t>(Kind::Welcome));
  U8(out, delay);
  // Two bytes here, as the settings may run to 4096: a length of 300 goes out as 2C 01.
  U16(out, static_cast<std::uint16_t>(match.size()));
  Bytes(out, match);
}

void Input(std::vector<std::uint8_t>& out, std::uint32_t frame, Mark mark, std::span<const std::uint8_t> input) {
  MD_ASSERT(input.size() <= kMaxInputBytes, "an input fits its one-byte length");
  U8(out, static_cast<std::uint8_t>(Kind::Input));
  U32(out, frame);
  U8(out, static_cast<std::uint8_t>(mark));
  U8(out, static_cast<std::uint8_t>(input.size()));
  Bytes(out, input);
}

void Delay(std::vector<std::uint8_t>& out, std::uint32_t fromFrame, std::uint8_t delay) {
  U8(out, static_cast<std::uint8_t>(Kind::Delay));
  U32(out, fromFrame);
  U8(out, delay);
}

void Checksum(std::vector<std::uint8_t>& out, std::uint32_t frame, std::uint64_t checksum) {
  U8(out, static_cast<std::uint8_t>(Kind::Checksum));
  U32(out, frame);
  U64(out, checksum);
}

void Ping(std::vector<std::uint8_t>& out, std::uint32_t stamp) {
  U8(out, static_cast<std::uint8_t>(Kind::Ping));
  U32(out, stamp);
}

void Pong(std::vector<std::uint8_t>& out, std::uint32_t stamp) {
  U8(out, static_cast<std::uint8_t>(Kind::Pong));
  U32(out, stamp);
}

void Bye(std::vector<std::uint8_t>& out) { U8(out, static_cast<std::uint8_t>(Kind::Bye)); }

bool Decode(std::span<const std::uint8_t>& packet, Message& message) {
  Reader in(packet);
  // Filled locally and copied out only on success, so a failed call leaves the caller's message
  // alone.
  Message m;
  // An empty packet reads as kind 0, which is no Kind, and so ends in the default case.
  m.kind = static_cast<Kind>(in.Unsigned(1));
  switch (m.kind) {
    case Kind::Hello: {
      m.magic = static_cast<std::uint32_t>(in.Unsigned(4));
      m.protocol = static_cast<std::uint16_t>(in.Unsigned(2));
      if (!in.ok()) return false;
      // What follows the protocol is that version's: the build and the profile are taken only where they
      // read as ours writes them, and a hello ends its packet, so another version's hello still names its
      // protocol.
      Reader tail(in.rest());
      // A reader of its own keeps a failure in the tail from failing the whole hello.
      m.bytes = tail.Bytes(tail.Unsigned(1));
      m.profile = tail.Bytes(tail.Unsigned(1));
      if (!tail.ok()) {
        m.bytes = {};
        m.profile = {};
      }
      message = m;
      packet = {};
      return true;
    }
    case Kind::Welcome:
      m.delay = static_cast<std::uint8_t>(in.Unsigned(1));
      m.bytes = in.Bytes(in.Unsigned(2));
      break;
    case Kind::Input: {
      m.frame = static_cast<std::uint32_t>(in.Unsigned(4));
      const auto mark = in.Unsigned(1);
      // Tested before the cast, so a byte above 2 never becomes a Mark. A missing mark reads as 0,
      // passes here and is caught by the ok() check after the switch.
      if (mark > static_cast<std::uint8_t>(Mark::Resumed)) return false;
      m.mark = static_cast<Mark>(mark);
      m.bytes = in.Bytes(in.Unsigned(1));
      break;
    }
    case Kind::Delay:
      m.frame = static_cast<std::uint32_t>(in.Unsigned(4));
      m.delay = static_cast<std::uint8_t>(in.Unsigned(1));
      break;
    case Kind::Checksum:
      m.frame = static_cast<std::uint32_t>(in.Unsigned(4));
      m.checksum = in.Unsigned(8);
      break;
    case Kind::Ping:
    case Kind::Pong:
      m.stamp = static_cast<std::uint32_t>(in.Unsigned(4));
      break;
    case Kind::Bye:
      break;
    default:
      return false;
  }
  if (!in.ok()) return false;
  message = m;
  // What is left starts at the next kind byte: a Ping and a Bye make 6 bytes, and reading the Ping
  // leaves 1.
  packet = in.rest();
  return true;
}

}  // namespace eng::net::wire
